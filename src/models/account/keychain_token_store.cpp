/*
 * Turns QtKeychain's asynchronous jobs into blocking reads and writes of single keys. Write and
 * Read build a job and hand it to Run, which waits in a local event loop and returns what the job
 * reported. An error they do not accept, or no answer in time, switches the object to its memory
 * store, and later calls go straight there.
 */
#include "models/account/keychain_token_store.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include "models/log/log_line.h"

namespace quorvel {

KeychainTokenStore::KeychainTokenStore(QString service, int timeout_ms)
    : service_(std::move(service)), timeout_ms_(timeout_ms) {}

KeychainTokenStore::Outcome KeychainTokenStore::Run(QKeychain::Job* job) const {
    // The job deletes itself once finished, also when it outlives a time-out here.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    Outcome outcome;
    QEventLoop loop;
    // With the loop as context the connection ends when Run returns, so a job finishing after the
    // time-out cannot write into the destroyed outcome.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job* done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.error_text = done->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) {
            outcome.data = read->textData();
        }
        loop.quit();
    });
    QTimer::singleShot(timeout_ms_, &loop, &QEventLoop::quit);
    job->start();
    // A job that finishes inside start() has already called quit(), which has no effect before
    // exec(); entering the loop then would wait out the whole timer.
    if (!outcome.finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return outcome;
}

void KeychainTokenStore::FallBackToMemory(const Outcome& outcome) {
    // exchange() lets a single caller through even when several threads fail at once, so the
    // warning and the handler are not repeated.
    if (!in_memory_.exchange(true)) {
        QV_WARNING(LOG_CAT_APP) << "credential store unavailable ("
                                << (outcome.finished ? outcome.error_text : QStringLiteral("no answer"))
                                << "); login tokens are kept in memory for this session only";
        if (on_unavailable_) {
            on_unavailable_();
        }
    }
}

bool KeychainTokenStore::Write(const QString& key, const QString& value) {
    if (!in_memory_.load()) {
        Outcome outcome;
        if (value.isEmpty()) {
            auto* job = new QKeychain::DeletePasswordJob(service_);
            job->setKey(key);
            outcome = Run(job);
            // Nothing to delete is as good as deleted.
            if (outcome.finished &&
                (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)) {
                return true;
            }
        } else {
            auto* job = new QKeychain::WritePasswordJob(service_);
            job->setKey(key);
            job->setTextData(value);
            outcome = Run(job);
            if (outcome.finished && outcome.error == QKeychain::NoError) {
                return true;
            }
        }
        FallBackToMemory(outcome);
    }
    return memory_.Write(key, value);
}

QString KeychainTokenStore::Read(const QString& key) {
    if (!in_memory_.load()) {
        auto* job = new QKeychain::ReadPasswordJob(service_);
        job->setKey(key);
        const Outcome outcome = Run(job);
        if (outcome.finished && outcome.error == QKeychain::NoError) {
            return outcome.data;
        }
        // A missing entry is an answer from a working store, so it reads as empty, as after
        // writing an empty value, without the switch to memory.
        if (outcome.finished && outcome.error == QKeychain::EntryNotFound) {
            return QString();
        }
        FallBackToMemory(outcome);
    }
    return memory_.Read(key);
}

}  // namespace quorvel
