#include "view/common/window_focus_keeper.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace quorvel {

WindowFocusKeeper::WindowFocusKeeper(QObject* parent) : QObject(parent) {}

bool WindowFocusKeeper::IsModal(const QWidget* widget) {
    return widget->isWindow() && widget->windowModality() != Qt::NonModal;
}

bool WindowFocusKeeper::TakesKeyboard(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Tool && type != Qt::SplashScreen &&
           !widget->testAttribute(Qt::WA_ShowWithoutActivating);
}

QWidget* WindowFocusKeeper::ModalOver(const QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == window || !modal->isVisible()) {
        return nullptr;
    }
    for (const QWidget* up = window->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (up == modal) {
            return nullptr;  // the modal's own window takes input
        }
    }
    if (modal->windowModality() == Qt::ApplicationModal) {
        return modal;
    }
    for (const QWidget* up = modal->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (up->window() == window) {
            return modal;
        }
    }
    return nullptr;
}

QWidget* WindowFocusKeeper::LiveOpener(QWidget* candidate) const {
    for (int depth = 0; candidate != nullptr && depth < 16; ++depth) {
        if (candidate->isVisible()) {
            return candidate;
        }
        candidate = openers_.value(candidate);
    }
    return nullptr;
}

bool WindowFocusKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::WindowActivate:
        // A window manager may fall back to the window under a modal dialog once
        // a tool window over the dialog hides (the export's progress strip): the
        // keys then reach a window that takes none, so they go to the dialog.
        if (QWidget* modal = ModalOver(widget)) {
            GiveBack(modal);
            break;
        }
        if (TakesKeyboard(widget)) {
            last_active_ = widget;
        }
        break;
    case QEvent::Show:
        if (IsModal(widget) && !openers_.contains(widget)) {
            QWidget* opener = LiveOpener(widget->parentWidget() != nullptr ? widget->parentWidget()->window()
                                                                           : last_active_.data());
            if (opener == nullptr) {
                opener = LiveOpener(last_active_.data());
            }
            if (opener != widget) {
                openers_.insert(widget, opener);
            }
        }
        break;
    case QEvent::Hide:
        if (openers_.contains(widget)) {
            QWidget* opener = LiveOpener(openers_.take(widget).data());
            // A modal shown next (before the window manager has moved the
            // focus) belongs to the same opener.
            last_active_ = opener;
            GiveBack(opener);
        }
        break;
    default:
        break;
    }
    return false;
}

// Deferred: the closing dialog's own event loop unwinds first, and a modal shown
// right after (the busy ring after a file dialog) hands the keyboard back itself.
void WindowFocusKeeper::GiveBack(QWidget* opener) {
    if (opener == nullptr) {
        return;
    }
    QPointer<QWidget> target(opener);
    QTimer::singleShot(0, this, [target] {
        if (target == nullptr || !target->isVisible()) {
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != target && modal->isVisible()) {
            return;
        }
        if (QApplication::activeWindow() != target) {
            target->raise();
            target->activateWindow();
        }
    });
}

}  // namespace quorvel
