/*
 * Lays its items out as an offset pile and owns them until takeAt hands one to the caller. All
 * items get the same size, the area less the total offset, so the last one ends at the bottom
 * right corner.
 */
#include "view/common/card_layout.h"

namespace quorvel {

CardLayout::CardLayout(QWidget* parent) : QLayout(parent) {}

CardLayout::~CardLayout() {
    while (!items_.isEmpty()) {
        delete items_.takeFirst();
    }
}

void CardLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

// Qt walks a layout by index until it gets null, so an index out of range must return null rather
// than assert.
QLayoutItem* CardLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* CardLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int CardLayout::count() const {
    return static_cast<int>(items_.size());
}

void CardLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (items_.isEmpty()) {
        return;
    }
    const int s = spacing();
    const int n = count();
    // Three items with spacing 10 in 200x100 are each 180x80, at offsets 0, 10 and 20.
    const int w = rect.width() - (n - 1) * s;
    const int h = rect.height() - (n - 1) * s;
    for (int i = 0; i < n; ++i) {
        items_[i]->setGeometry(QRect(rect.x() + i * s, rect.y() + i * s, w, h));
    }
}

QSize CardLayout::sizeHint() const {
    // A layout with items hints at least 100x70 before the spacing: three items, the largest
    // 120x60, with spacing 10 give 120x70 plus 30 each way, 150x100.
    QSize size = items_.isEmpty() ? QSize(0, 0) : QSize(100, 70);
    for (const QLayoutItem* item : items_) {
        size = size.expandedTo(item->sizeHint());
    }
    const int extra = count() * spacing();
    return size + QSize(extra, extra);
}

QSize CardLayout::minimumSize() const {
    QSize size(0, 0);
    for (const QLayoutItem* item : items_) {
        size = size.expandedTo(item->minimumSize());
    }
    const int extra = count() * spacing();
    return size + QSize(extra, extra);
}

}  // namespace quorvel
