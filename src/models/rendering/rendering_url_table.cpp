/*
 * Keeps one mutex-guarded map from entry name to address text for the whole process; setting an
 * entry again replaces its address.
 */
#include "models/rendering/rendering_url_table.h"

namespace quorvel {

RenderingUrlTable& RenderingUrlTable::Instance() {
    static RenderingUrlTable table;
    return table;
}

void RenderingUrlTable::Set(const QByteArray& entry, const QString& address) {
    std::lock_guard<std::mutex> guard(mutex_);
    addresses_.insert(entry, address);
}

QString RenderingUrlTable::Address(const QByteArray& entry) const {
    std::lock_guard<std::mutex> guard(mutex_);
    // A missing entry and one set to an empty address both come back empty; Contains tells them
    // apart.
    return addresses_.value(entry);
}

bool RenderingUrlTable::Contains(const QByteArray& entry) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return addresses_.contains(entry);
}

void RenderingUrlTable::Clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    addresses_.clear();
}

}  // namespace quorvel
