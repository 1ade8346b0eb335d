#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

#include "models/account/token_store.h"

namespace quorvel {

// Keeps the secrets for the life of the process only.
class MemoryTokenStore : public TokenStore {
public:
    bool Write(const QString& key, const QString& value) override;
    QString Read(const QString& key) override;

private:
    QMutex mutex_;
    QHash<QString, QString> values_;
};

}  // namespace quorvel
