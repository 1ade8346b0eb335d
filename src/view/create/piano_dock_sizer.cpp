#include "view/create/piano_dock_sizer.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>

namespace quorvel {

PianoDockSizer::PianoDockSizer(QMainWindow* window, QDockWidget* dock, std::function<int()> track_view_minimum)
    : QObject(window), window_(window), dock_(dock), track_view_minimum_(std::move(track_view_minimum)) {
    window_->installEventFilter(this);
    dock_->installEventFilter(this);
}

void PianoDockSizer::SetShare(double share) {
    share_ = share;
    FitSoon();
}

bool PianoDockSizer::Docked() const { return dock_->isVisible() && !dock_->isFloating(); }

bool PianoDockSizer::eventFilter(QObject* watched, QEvent* event) {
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
    const int wanted = qRound(window_->height() * share_);
    // The dock may take what the track view has beyond its least height, no more.
    const QWidget* track_view = window_->centralWidget();
    const int spare = track_view != nullptr ? track_view->height() - track_view_minimum_() : 0;
    const int largest = std::max(dock_->minimumHeight(), dock_->height() + spare);
    fitting_ = true;
    window_->resizeDocks({dock_}, {std::min(wanted, largest)}, Qt::Vertical);
    // The layout places the dock on its request, posted before this.
    QTimer::singleShot(0, this, [this] {
        fitting_ = false;
        settled_height_ = fitted_height_ = dock_->height();
    });
}

}  // namespace quorvel
