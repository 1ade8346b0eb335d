/*
 * Swallows a press, and the release that belongs to it, when it completes a double click on a
 * dialog that has just appeared. The event filter notes window, place and time of a press it lets
 * through and forgets the dialog seen before; a dialog's Show event fills that in again, and the
 * next press is judged against both.
 */
#include "view/util/stray_click_guard.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include "view/util/dialog_placement.h"

namespace quorvel {

StrayClickGuard::StrayClickGuard(QObject* parent) : QObject(parent) {}

// With a double-click interval of 400 ms and a drag distance of 10, a press 150 ms later and (3,
// 4) away counts (3 + 4 = 7); one after 450 ms does not. If the window first pressed is destroyed,
// its QPointer turns null and nothing is held back.
bool StrayClickGuard::FinishesAClickElsewhere(const QWidget* window, const QPoint& global) const {
    return window == shown_since_press_ && press_window_ != nullptr && press_window_ != window &&
           since_press_.isValid() && since_press_.elapsed() <= QApplication::doubleClickInterval() &&
           (global - press_at_).manhattanLength() <= QApplication::startDragDistance();
}

bool StrayClickGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    switch (type) {
        case QEvent::Show:
            if (widget->isWindow() && DialogPlacement::IsDialogWindow(widget)) {
                shown_since_press_ = widget;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QWidget* window = widget->window();
            if (FinishesAClickElsewhere(window, mouse->globalPosition().toPoint())) {
                // Remembered per button, so that the dialog does not get a release whose press it
                // never saw.
                held_back_ |= mouse->button();
                return true;
            }
            if (type == QEvent::MouseButtonPress) {
                press_window_ = window;
                press_at_ = mouse->globalPosition().toPoint();
                since_press_.start();
                // Cleared only after the check above, which still needs it; from here on a dialog
                // already open takes clicks normally.
                shown_since_press_ = nullptr;
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (held_back_.testFlag(mouse->button())) {
                held_back_ &= ~mouse->button();
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace quorvel
