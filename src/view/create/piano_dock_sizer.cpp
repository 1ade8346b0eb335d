#include "view/create/piano_dock_sizer.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>

namespace quorvel {
namespace {

// More than any screen: the layout clamps it to the largest height it allows.
constexpr int kLargestDockHeight = 32767;

}  // namespace

PianoDockSizer::PianoDockSizer(QMainWindow* window, QDockWidget* dock, std::function<int()> track_view_minimum)
    : QObject(window), window_(window), dock_(dock), track_view_minimum_(std::move(track_view_minimum)) {
    window_->installEventFilter(this);
    dock_->installEventFilter(this);
}

void PianoDockSizer::SetShare(double share) {
    share_ = share;
    maximised_ = false;
    FitSoon();
}

void PianoDockSizer::ToggleMaximised() {
    if (maximised_) {
        SetShare(share_before_maximised_);
        return;
    }
    share_before_maximised_ = Docked() ? ShownShare() : share_;
    maximised_ = true;
    FitSoon();
}

bool PianoDockSizer::Docked() const { return dock_->isVisible() && !dock_->isFloating(); }

double PianoDockSizer::ShownShare() const {
    const int window_height = window_->height();
    if (window_height <= 0) {
        return share_;
    }
    const QRect dock = dock_->geometry();
    const int shown = std::clamp(std::min(dock.height(), window_height - dock.top()), 0, window_height);
    return static_cast<double>(shown) / window_height;
}

bool PianoDockSizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::MouseButtonRelease) {
        // The end of a drag of the window's separators: the dock was placed for
        // it as the layout saw fit, which may leave part of it below the window.
        // What shows of it is the person's share, and the fit keeps it inside.
        if (Docked() && !fitting_ && !fit_pending_ && dock_->geometry() != fitted_geometry_) {
            share_ = ShownShare();
            maximised_ = false;
            FitSoon();
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::Resize) {
        return QObject::eventFilter(watched, event);
    }
    if (watched == dock_) {
        if (window_->size() == window_size_) {
            settled_height_ = dock_->height();
        }
    } else if (watched == window_) {
        // The layout has already fitted the dock to the new size (keeping its
        // pixels): the share comes from the height before.
        if (Docked() && !fit_pending_ && !fitting_ && settled_height_ != fitted_height_ &&
            window_size_.height() > 0) {
            share_ = static_cast<double>(settled_height_) / window_size_.height();
            maximised_ = false;
        }
        window_size_ = window_->size();
        FitSoon();
    }
    return QObject::eventFilter(watched, event);
}

// Queued: a window just shown or maximised gets its final size a moment later,
// and one fit serves a burst of resizes.
void PianoDockSizer::FitSoon() {
    if (fit_pending_) {
        return;
    }
    fit_pending_ = true;
    QTimer::singleShot(0, this, &PianoDockSizer::Fit);
}

void PianoDockSizer::Fit() {
    fit_pending_ = false;
    if (!Docked()) {
        return;
    }
    if (maximised_) {
        ResizeDock(kLargestDockHeight);
        return;
    }
    const int wanted = qRound(window_->height() * share_);
    // The dock may take what the track view has beyond its least height, no more.
    const QWidget* track_view = window_->centralWidget();
    const int spare = track_view != nullptr ? track_view->height() - track_view_minimum_() : 0;
    const int largest = std::max(dock_->minimumHeight(), dock_->height() + spare);
    ResizeDock(std::min(wanted, largest));
}

void PianoDockSizer::ResizeDock(int height) {
    fitting_ = true;
    window_->resizeDocks({dock_}, {height}, Qt::Vertical);
    // The layout places the dock on its request, posted before this.
    QTimer::singleShot(0, this, [this] {
        fitting_ = false;
        settled_height_ = fitted_height_ = dock_->height();
        fitted_geometry_ = dock_->geometry();
    });
}

}  // namespace quorvel
