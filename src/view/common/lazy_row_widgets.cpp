#include "view/common/lazy_row_widgets.h"

#include <QEvent>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace quorvel {

LazyRowWidgets::LazyRowWidgets(QListWidget* list, int smallest_row_height, RowMaker maker, Keep keep)
    : QObject(list),
      list_(list),
      probe_step_(std::max(1, smallest_row_height / 2)),
      maker_(std::move(maker)),
      keep_(keep) {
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
    if (keep_ == Keep::kNearView) {
        ReleaseRowsFarFromView();
    }
    making_ = false;
}

void LazyRowWidgets::ReleaseRowsFarFromView() const {
    const QRect view = list_->viewport()->rect();
    const QRect near = view.adjusted(0, -view.height(), 0, view.height());
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        QPointer<QWidget> widget = list_->itemWidget(item);
        if (widget == nullptr || list_->visualItemRect(item).intersects(near)) {
            continue;
        }
        list_->removeItemWidget(item);
        // Later, not now: the widget may be the one whose event moved the view.
        if (widget != nullptr) {
            widget->hide();
            widget->deleteLater();
        }
    }
}

void LazyRowWidgets::ProbeView() const {
    // The first row in view is found by a probe every half of the lowest row,
    // which meets a row whatever the spacing above it; the middle of the
    // viewport lies inside every row. The rows after it stand one under
    // another in their order, so they are read by their places down to the
    // view's bottom, passing over hidden rows the way the list's own painting
    // does: one place a row, not two probes.
    // The rows are all found before any widget is made: a widget given to a
    // row lays the list out again at the next look-up, once per row.
    const int height = list_->viewport()->height();
    const int x = list_->viewport()->width() / 2;
    QListWidgetItem* first = nullptr;
    for (int y = 0; first == nullptr; y += probe_step_) {
        first = list_->itemAt(QPoint(x, std::min(y, height - 1)));
        if (y >= height - 1) {
            break;
        }
    }
    if (first == nullptr) {
        return;
    }
    std::vector<QListWidgetItem*> rows_without_widget;
    for (int row = list_->row(first); row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const QRect place = list_->visualItemRect(item);
        if (place.top() >= height) {
            break;
        }
        // Hidden rows have no place; a row that misses the middle is one the
        // probes would not have met either.
        if (place.isEmpty() || place.bottom() < 0 || x < place.left() || x > place.right()) {
            continue;
        }
        if (list_->itemWidget(item) == nullptr) {
            rows_without_widget.push_back(item);
        }
    }
    // A made widget may change the rows in view (a row's height, the scroll):
    // the next round finds those.
    for (QListWidgetItem* item : rows_without_widget) {
        if (RowWidget(item) != nullptr) {
            asked_again_ = true;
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
