#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <mutex>

namespace quorvel {

// The address each stub-table entry is connected to, for the call log lines.
// Written on the rendering thread, read by the calls on pool threads; every
// access holds the table's own lock and copies the text.
class RenderingUrlTable {
public:
    // The process-wide table, created on first use.
    static RenderingUrlTable& Instance();

    void Set(const QByteArray& entry, const QString& address);
    // Empty when the entry holds no address.
    QString Address(const QByteArray& entry) const;
    bool Contains(const QByteArray& entry) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    QMap<QByteArray, QString> addresses_;
};

}  // namespace quorvel
