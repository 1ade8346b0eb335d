#pragma once

#include <QListWidgetItem>
#include <QVariant>

namespace quorvel {

// A list item ordered by the value of type T it carries under Qt::UserRole.
template <typename T>
class SortListWidgetItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;

    bool operator<(const QListWidgetItem& other) const override {
        return qvariant_cast<T>(data(Qt::UserRole)) < qvariant_cast<T>(other.data(Qt::UserRole));
    }
};

}  // namespace quorvel
