/*
 * Zooms and scrolls the view in time and pages it after the playhead. Wheel and pinch zooms share
 * one order: read the tick at a view position, change the axis's scale factor, then bring that
 * tick back with ScrollTickToViewX. Sibling widgets reach the same handlers through the axis's
 * signals. A wheel scroll clears is_follow_, which FollowPlayhead checks during playback; the
 * timer or a change of play state sets it again.
 */
#include "view/graphics/qv_graphics_widget.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/time_line_widget.h"
#include "view/graphics/time_scale_widget.h"
#include "view/graphics/view_mapping.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

constexpr double kViewWheelNotch = 120.0;
constexpr double kZoomPerNotch = 0.2;

}  // namespace

QvGraphicsWidget::QvGraphicsWidget(QWidget* parent) : BaseGraphicsWidget(parent) {
    setDragMode(QGraphicsView::RubberBandDrag);
    x_axis_ = new ScaledXAxis(this);
    // The ruler is made first because its height sets the top margin that holds the viewport below
    // it.
    time_scale_ = new TimeScaleWidget(x_axis_, this);
    const QMargins margins = viewportMargins();
    setViewportMargins(margins.left(), time_scale_->height(), margins.right(), margins.bottom());
    time_line_ = new TimeLineWidget(x_axis_, this);
    follow_timer_ = new QTimer(this);
    follow_timer_->setSingleShot(true);
    follow_timer_->setInterval(kFollowPauseMs);

    // The cached background holds the grid of the old zoom.
    connect(x_axis_, &ScaledXAxis::ScaleChanged, this, [this] {
        resetCachedContent();
        viewport()->update();
    });
    connect(x_axis_, &ScaledXAxis::OtherWidgetNativeEventChanged, this, &QvGraphicsWidget::HandlePinchZoom);
    connect(x_axis_, &ScaledXAxis::OtherWidgetScrollChanged, this, [this](QWheelEvent* event) { wheelEvent(event); });
    connect(x_axis_, &ScaledXAxis::OtherWidgetScaleXChanged, this, &QvGraphicsWidget::ZoomXAtViewX);
    connect(x_axis_, &ScaledXAxis::OtherWidgetScrollXChanged, this, &QvGraphicsWidget::ScrollTickToViewX);
    AudioControl* transport = Transport();
    connect(transport, &AudioControl::PosChanged, this, &QvGraphicsWidget::FollowPlayhead);
    connect(transport, &AudioControl::StateChanged, this, [this] { SendResizeEvent(this); });
    connect(follow_timer_, &QTimer::timeout, this, [this] {
        if (Transport()->IsPlaying()) {
            is_follow_ = true;
        }
    });
    connect(transport, &AudioControl::PlayStateChanged, this, [this](bool is_play) {
        is_follow_ = true;
        if (!is_play) {
            // A stop puts the playhead back at the start, off a view scrolled along.
            FollowPlayhead();
        }
    });
}

// One notch of 120 multiplies the factor by 1.2, one notch back by 0.8. The tick has to be read
// before the factor changes, since UnitPixels follows the factor.
bool QvGraphicsWidget::ZoomXAtViewX(double angle, QPointF pos) {
    const double x = std::round(pos.x());
    const int tick = static_cast<int>(MapViewXToScene(this, x) / x_axis_->UnitPixels());
    x_axis_->set_scale_factor((angle / kViewWheelNotch * kZoomPerNotch + 1.0) * x_axis_->scale_factor());
    ScrollTickToViewX(tick, static_cast<int>(pos.x()));
    RefreshTimeLine();
    return true;
}

// The drift is the scene x now at view x less the tick's own: with 500 there and the tick at 620
// it is −120, so the bar goes up by 120. The bar's range limits the move, so near the ends of the
// work the tick may land elsewhere.
void QvGraphicsWidget::ScrollTickToViewX(int tick, int x) {
    const double drift = MapViewXToScene(this, x) - tick * x_axis_->UnitPixels();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - static_cast<int>(drift));
}

bool QvGraphicsWidget::HandlePinchZoom(QNativeGestureEvent* event) {
    if (event->gestureType() != Qt::ZoomNativeGesture) {
        return false;
    }
    // A pinch keeps the viewport's centre in place, wherever the gesture was made. Its value is a
    // relative change: 0.1 makes the factor 1.1 times as large.
    const QPoint centre = viewport()->rect().center();
    const double tick = MapViewXToScene(this, centre.x()) / x_axis_->UnitPixels();
    x_axis_->set_scale_factor((event->value() + 1.0) * x_axis_->scale_factor());
    ScrollTickToViewX(static_cast<int>(tick), centre.x());
    event->accept();
    return true;
}

bool QvGraphicsWidget::event(QEvent* event) {
    // The base class sees the event first; a native gesture is then tried as a pinch even if the
    // base took it.
    const bool handled = BaseGraphicsWidget::event(event);
    if (event->type() == QEvent::NativeGesture) {
        return HandlePinchZoom(static_cast<QNativeGestureEvent*>(event)) || handled;
    }
    return handled;
}

void QvGraphicsWidget::RefreshTimeLine() { time_line_->update(); }

// While playing the view pages along unless the user scrolled; a seek or a stop
// always brings the playhead into view.
void QvGraphicsWidget::FollowPlayhead() {
    time_line_->update();
    AudioControl* transport = Transport();
    if (!is_follow_ && transport->IsPlaying()) {
        return;
    }
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    if (work == nullptr) {
        return;
    }
    const double x = MapSceneXToView(this, x_axis_->SecondsToSceneX(transport->play_pos()));
    // A playhead off either side is put at the left edge, which leaves the whole width ahead of
    // it.
    if (x < 0 || x > viewport()->rect().right()) {
        ScrollTickToViewX(work->TimeToTick(transport->play_pos()), 0);
    }
}

bool QvGraphicsWidget::IsClickIntoEmptySpace(QMouseEvent* event) const {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        return false;
    }
    // A band of more than one pixel either way means that the release ends a drag selection.
    const QRect band = rubberBandRect();
    if (band.width() > 1 || band.height() > 1) {
        return false;
    }
    return itemAt(event->position().toPoint()) == nullptr;
}

void QvGraphicsWidget::mouseReleaseEvent(QMouseEvent* event) {
    // This has to run before QGraphicsView's handler, which ends the rubber band that the check
    // measures.
    if (is_click_locate_ && IsClickIntoEmptySpace(event)) {
        Transport()->LocateToTick(x_axis_->ViewXToSnappedTick(event->position().x()));
    }
    ResetPress();
    QGraphicsView::mouseReleaseEvent(event);
}

// Restarting the timer counts the pause from the latest scroll. With playback stopped it is not
// started, and the next change of play state turns following on.
void QvGraphicsWidget::PauseFollowing() {
    is_follow_ = false;
    if (Transport()->IsPlaying()) {
        follow_timer_->stop();
        follow_timer_->start();
    }
}

void QvGraphicsWidget::wheelEvent(QWheelEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    if (ctrl && !shift) {
        ZoomXAtViewX(event->angleDelta().y(), event->position());
        event->accept();
        return;
    }
    // If the subclass declines the zoom, the event falls through and scrolls.
    if (ctrl && shift && ZoomYByWheel(event->angleDelta().y(), event->position())) {
        event->accept();
        return;
    }
    PauseFollowing();
    ScrollByWheel(event);
}

void QvGraphicsWidget::resizeEvent(QResizeEvent* event) {
    BaseGraphicsWidget::resizeEvent(event);
    RefreshTimeLine();
    x_axis_->set_scale_factor(x_axis_->scale_factor());
    // The re-clamp above sets the scene rectangle anew (rows added or removed);
    // the bars were laid out against the old one, and when the native range stays
    // the same nothing else lays them out again.
    LayoutScrollBars();
    // Ruler and overlay are placed in this widget's coordinates, hence the left margin; the
    // overlay spans the ruler and the viewport together.
    const int left = viewportMargins().left();
    const int width = viewport()->width();
    time_scale_->setGeometry(left, 0, width, time_scale_->height());
    time_line_->setGeometry(left, 0, width, time_scale_->height() + viewport()->height());
}

}  // namespace quorvel
