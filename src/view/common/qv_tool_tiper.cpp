/*
 * Watches a target widget through an event filter and turns pointer events into showing or hiding
 * one bubble. Moves, and enters if switched on, go to OnMouseMove, which asks the hit test, places
 * the bubble and shows it; leaving or losing focus hides it. The tiper is the target's child, but
 * the bubble has no parent and is released by the destructor.
 */
#include "view/common/qv_tool_tiper.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

namespace quorvel {

QvToolTiper::QvToolTiper(QWidget* target, const QString& title, const QString& shortcut)
    : QvToolTiper(target, QvToolTip::Plain, title, shortcut) {}

// The target must not be null: the filter is installed on it here.
QvToolTiper::QvToolTiper(QWidget* target, QvToolTip::Type, const QString& title, const QString& shortcut)
    : QObject(target),
      title_(title),
      shortcut_(shortcut),
      hit_test_([](QWidget* widget, const QPoint& pos) { return widget->rect().contains(pos); }),
      target_rect_([](QWidget* widget) {
          // Global coordinates, as PlaceUnder expects. Corners are inclusive: an 80x20 widget at
          // (100, 200) maps to (100, 200) and (179, 219), again 80x20.
          return QRect(widget->mapToGlobal(widget->rect().topLeft()), widget->mapToGlobal(widget->rect().bottomRight()));
      }) {
    target->installEventFilter(this);
    // Without tracking, moves would arrive only while a button is held.
    target->setAttribute(Qt::WA_MouseTracking);
}

QvToolTiper::~QvToolTiper() {
    if (auto* target = qobject_cast<QWidget*>(parent())) {
        target->removeEventFilter(this);
    }
    if (tool_tip_ != nullptr) {
        tool_tip_->deleteLater();
    }
}

QvToolTip* QvToolTiper::tool_tip() const {
    if (tool_tip_ == nullptr) {
        tool_tip_ = new QvToolTip(title_, shortcut_);
    }
    return tool_tip_;
}

void QvToolTiper::SetTitle(const QString& title) {
    title_ = title;
    if (tool_tip_ != nullptr) {
        tool_tip_->SetTitle(title);
    }
}

bool QvToolTiper::eventFilter(QObject* watched, QEvent* event) {
    auto* target = qobject_cast<QWidget*>(watched);
    if (!enabled_ || target == nullptr) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press leaves a Plain bubble up.
            if (tool_tip_ != nullptr && tool_tip_->type() == QvToolTip::Fading && tool_tip_->isVisible()) {
                suppressed_ = true;
                tool_tip_->HideTip();
            }
            break;
        case QEvent::FocusOut:
        case QEvent::Leave:
            if (tool_tip_ != nullptr) {
                tool_tip_->HideTip();
            }
            suppressed_ = false;
            break;
        case QEvent::Enter:
            // Otherwise the first move inside shows the bubble.
            if (show_on_enter_) {
                OnMouseMove(target, static_cast<QEnterEvent*>(event)->position().toPoint());
            }
            break;
        case QEvent::MouseMove:
            OnMouseMove(target, static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        default:
            break;
    }
    return false;
}

void QvToolTiper::OnMouseMove(QWidget* target, const QPoint& pos) {
    if (hit_test_(target, pos)) {
        // tool_tip() makes the bubble if needed, so the lines below can use tool_tip_ directly.
        // While it is visible, moves neither shift it nor restart its hide timer; once that has
        // run out, the next move shows it again.
        if (suppressed_ || tool_tip()->isVisible()) {
            return;
        }
        // Placed before it shows, so it never flashes at its old place.
        tool_tip_->PlaceUnder(target_rect_(target));
        tool_tip_->ShowTip();
        return;
    }
    // Tests the pointer instead of calling tool_tip(), which would build a bubble just to hide it.
    if (tool_tip_ != nullptr) {
        tool_tip_->HideTip();
    }
    suppressed_ = false;
}

}  // namespace quorvel
