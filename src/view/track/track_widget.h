#pragma once

#include "view/graphics/qv_graphics_widget.h"

namespace quorvel {

class TrackScaleYAxis;
class TrackScene;
class TrackState;

// The track view: the scrolling, zoomable window onto the track scene, with a
// horizontal bar whose handle ends zoom the time axis. It wires the controller to
// itself and to both axes and keeps mouse input from the scene while editing is
// blocked.
class TrackWidget : public QvGraphicsWidget {
    Q_OBJECT
public:
    static constexpr double kRowBase = 76.0;

    TrackWidget(TrackState* state, QWidget* parent = nullptr);
    ~TrackWidget() override;

    TrackState* state() const { return state_; }
    TrackScene* track_scene() const { return scene_; }
    TrackScaleYAxis* y_axis() const { return y_axis_; }
    // What the view takes around its rows (the ruler above, the frame), however
    // small it is squeezed.
    int FrameHeight() const {
        const QMargins margins = viewportMargins();
        return margins.top() + margins.bottom() + 2 * frameWidth();
    }

    bool IsTrackView() const override { return true; }
    // The row height does not follow Ctrl+Shift+wheel.
    bool ZoomYByWheel(double /*angle*/, QPointF /*pos*/) override { return false; }

public slots:
    void SyncScroll();
    void RefreshTimeLine() override { SyncScroll(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Every change of the background the items are painted over passes here.
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    bool IsClickIntoEmptySpace(QMouseEvent* event) const override;

private:
    void BeginZoomDrag(int anchor);
    void ZoomDrag(double ratio);

    TrackState* state_;
    TrackScaleYAxis* y_axis_ = nullptr;
    TrackScene* scene_ = nullptr;
    double zoom_start_factor_ = 1.0;
    int zoom_anchor_tick_ = 0;
    int zoom_anchor_x_ = 0;
};

}  // namespace quorvel
