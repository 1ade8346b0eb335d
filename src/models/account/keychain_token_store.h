#pragma once

#include <QString>

#include <atomic>
#include <functional>

#include "models/account/memory_token_store.h"
#include "models/account/token_store.h"

namespace QKeychain {
class Job;
}

namespace quorvel {

// The system's credential store (Secret Service, Keychain, Credential Manager).
// When it does not answer (a headless machine has no Secret Service), the
// secrets are kept in memory for the rest of the session and a warning says so:
// they are never written anywhere in the clear.
//
// Each call waits for its job in a local event loop, at most `timeout_ms`.
class KeychainTokenStore : public TokenStore {
public:
    explicit KeychainTokenStore(QString service = QStringLiteral("Quorvel3"), int timeout_ms = 5000);

    bool Write(const QString& key, const QString& value) override;
    QString Read(const QString& key) override;

    // True once the credential store failed and memory took over.
    bool IsInMemory() const { return in_memory_.load(); }
    // Called once, on the thread of the call that found the store unavailable.
    void SetUnavailableHandler(std::function<void()> handler) { on_unavailable_ = std::move(handler); }

private:
    struct Outcome {
        bool finished = false;
        int error = 0;
        QString error_text;
        QString data;
    };

    Outcome Run(QKeychain::Job* job) const;
    void FallBackToMemory(const Outcome& outcome);

    const QString service_;
    const int timeout_ms_;
    std::atomic<bool> in_memory_{false};
    MemoryTokenStore memory_;
    std::function<void()> on_unavailable_;
};

}  // namespace quorvel
