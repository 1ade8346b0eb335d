#include "view/common/lazy_row_widgets.h"

#include <QEvent>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>

namespace quorvel {

LazyRowWidgets::LazyRowWidgets(QListWidget* list, int smallest_row_height, RowMaker maker)
    : QObject(list), list_(list), probe_step_(std::max(1, smallest_row_height / 2)), maker_(std::move(maker)) {
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { MakeRowsInView(); });
    list_->viewport()->installEventFilter(this);
}

QWidget* LazyRowWidgets::RowWidget(QListWidgetItem* item) const {
    if (item == nullptr || item->listWidget() != list_) {
        return nullptr;
    }
    if (QWidget* widget = list_->itemWidget(item)) {
        return widget;
    }
    QWidget* widget = maker_ ? maker_(item) : nullptr;
    if (widget != nullptr) {
        list_->setItemWidget(item, widget);
    }
    return widget;
}

void LazyRowWidgets::MakeRowsInView() const {
    if (making_) {
        asked_again_ = true;
        return;
    }
    if (!list_->isVisible() || list_->count() == 0) {
        return;
    }
    making_ = true;
    // A made widget that moved the view leaves other rows in view: a few more
    // rounds find them, without letting a list that keeps moving hold us here.
    for (int round = 0; round < 3; ++round) {
        asked_again_ = false;
        ProbeView();
        if (!asked_again_) {
            break;
        }
    }
    making_ = false;
}

void LazyRowWidgets::ProbeView() const {
    // A probe every half of the lowest row finds each row in view whatever the
    // spacing between rows, and skips hidden rows the way the list's own
    // painting does. The middle of the viewport lies inside every row.
    const int height = list_->viewport()->height();
    const int x = list_->viewport()->width() / 2;
    for (int y = 0;; y += probe_step_) {
        RowWidget(list_->itemAt(QPoint(x, std::min(y, height - 1))));
        if (y >= height - 1) {
            break;
        }
    }
}

bool LazyRowWidgets::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        MakeRowsInView();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvel
