#include "view/util/restored_frame_fit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace quorvel {

namespace {
// Room for a loaded machine: the window manager's configures come within a few
// tens of milliseconds of the new state.
constexpr int kSettleMs = 1000;
constexpr Qt::WindowStates kNotNormal = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
}  // namespace

RestoredFrameFit::RestoredFrameFit(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
}

QRect RestoredFrameFit::FittedClient(const QRect& client, const QMargins& frame, const QRect& available) {
    const QSize room = available.size().shrunkBy(frame);
    QRect framed(client.topLeft(), QSize(std::min(client.width(), room.width()), std::min(client.height(), room.height())));
    framed = framed.marginsAdded(frame);
    if (framed.right() > available.right()) {
        framed.moveRight(available.right());
    }
    if (framed.bottom() > available.bottom()) {
        framed.moveBottom(available.bottom());
    }
    // The top left last: where nothing fits, the title bar is what stays reachable.
    if (framed.left() < available.left()) {
        framed.moveLeft(available.left());
    }
    if (framed.top() < available.top()) {
        framed.moveTop(available.top());
    }
    return framed.marginsRemoved(frame);
}

bool RestoredFrameFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::WindowStateChange:
            if ((static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMaximized) &&
                !(window_->windowState() & kNotNormal)) {
                settling_.setRemainingTime(kSettleMs);
                QueueFit();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The window manager's, not the program's own (a fit, a size set in code).
            if (event->spontaneous() && !settling_.hasExpired()) {
                QueueFit();
            }
            break;
        default:
            break;
    }
    return false;
}

// After the events at hand: one fit for a burst of the window manager's configures.
void RestoredFrameFit::QueueFit() {
    if (fit_queued_) {
        return;
    }
    fit_queued_ = true;
    QMetaObject::invokeMethod(this, &RestoredFrameFit::Fit, Qt::QueuedConnection);
}

void RestoredFrameFit::Fit() {
    fit_queued_ = false;
    const QScreen* screen = window_->screen();
    if (screen == nullptr || (window_->windowState() & kNotNormal)) {
        return;
    }
    const QRect client = window_->geometry();
    const QRect framed = window_->frameGeometry();
    const QMargins frame(client.left() - framed.left(), client.top() - framed.top(), framed.right() - client.right(),
                         framed.bottom() - client.bottom());
    const QRect fitted = FittedClient(client, frame, screen->availableGeometry());
    if (fitted != client) {
        window_->setGeometry(fitted);
    }
}

}  // namespace quorvel
