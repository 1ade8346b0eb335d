/*
 * Backs the token store with a mutex-guarded hash. Writing an empty value removes the key, so a
 * cleared entry reads like one never written.
 */
#include "models/account/memory_token_store.h"

#include <QMutexLocker>

namespace quorvel {

bool MemoryTokenStore::Write(const QString& key, const QString& value) {
    QMutexLocker locker(&mutex_);
    if (value.isEmpty()) {
        values_.remove(key);
    } else {
        values_.insert(key, value);
    }
    return true;
}

QString MemoryTokenStore::Read(const QString& key) {
    QMutexLocker locker(&mutex_);
    return values_.value(key);
}

}  // namespace quorvel
