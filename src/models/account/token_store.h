#pragma once

#include <QString>

namespace quorvel {

// Where the account keeps its secrets between runs. Never a plain file: the
// program's store is the system's credential store, tests use one in memory.
// Safe from any thread.
class TokenStore {
public:
    virtual ~TokenStore() = default;

    // An empty value removes the entry. False when the value could not be kept.
    virtual bool Write(const QString& key, const QString& value) = 0;
    // Empty when there is no entry.
    virtual QString Read(const QString& key) = 0;
};

}  // namespace quorvel
