#pragma once

#include <QPointF>

#include "view/graphics/base_graphics_widget.h"

class QNativeGestureEvent;
class QTimer;

namespace quorvel {

class ScaledXAxis;
class TimeLineWidget;
class TimeScaleWidget;

// The timeline view both editors derive from: it owns the time axis, the ruler
// above the viewport and the playhead overlay; it zooms and scrolls in time from
// the wheel, pinch gestures and its sibling widgets, moves the playhead on a click
// into empty space and follows the playhead during playback.
class QvGraphicsWidget : public BaseGraphicsWidget {
    Q_OBJECT
public:
    static constexpr int kFollowPauseMs = 1800;

    explicit QvGraphicsWidget(QWidget* parent = nullptr);

    ScaledXAxis* x_axis() const { return x_axis_; }
    TimeScaleWidget* time_scale() const { return time_scale_; }
    TimeLineWidget* time_line() const { return time_line_; }
    bool is_follow() const { return is_follow_; }
    void set_is_follow(bool is_follow) { is_follow_ = is_follow; }
    void set_is_click_locate(bool is_click_locate) { is_click_locate_ = is_click_locate; }

    // Zooms the time axis by a wheel angle, keeping the tick under pos in place.
    bool ZoomXAtViewX(double angle, QPointF pos);
    // Scrolls so that the tick lies at view x.
    void ScrollTickToViewX(int tick, int x);
    bool HandlePinchZoom(QNativeGestureEvent* event);

public slots:
    // True for the track view, false for the piano roll: it picks the grid cell
    // and the time axis's zoom limit.
    virtual bool IsTrackView() const = 0;
    virtual void RefreshTimeLine();
    // Called on every play-position change: pages the view when the playhead left it.
    virtual void FollowPlayhead();
    // Ctrl+Shift+wheel; true when the subclass zoomed.
    virtual bool ZoomYByWheel(double angle, QPointF pos) = 0;

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A release with no item under it moves the playhead, unless a view's own
    // scene takes it for something else.
    virtual bool IsClickIntoEmptySpace(QMouseEvent* event) const;

private:
    // Following pauses after a wheel scroll and comes back 1800 ms later while
    // playing.
    void PauseFollowing();

    ScaledXAxis* x_axis_ = nullptr;
    TimeScaleWidget* time_scale_ = nullptr;
    TimeLineWidget* time_line_ = nullptr;
    bool is_follow_ = true;
    QTimer* follow_timer_ = nullptr;
    bool is_click_locate_ = true;
};

}  // namespace quorvel
