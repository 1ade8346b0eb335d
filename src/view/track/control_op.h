#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QString>

#include <memory>

class QGraphicsSceneMouseEvent;
class QPainter;
class QRectF;

namespace quorvel {

class ScaledXAxis;
class TrackScaleYAxis;
class TrackState;
class Work;

// The base of every control-lane operator: one horizontal band of the track
// scene above the rows, with the hover, hit and drag state all lanes share. The
// track scene hands its painting and mouse events to the lane router, which is
// itself a ControlOp.
class ControlOp : public QObject {
    Q_OBJECT
public:
    // What of the lane is under the cursor.
    static constexpr int kHoverLaneSpecific = 0;
    static constexpr int kHoverHandle = 1;
    static constexpr int kHoverNothing = 2;

    ControlOp(TrackState* state, QObject* parent);

    virtual void Paint(QPainter* painter, const QRectF& exposed) = 0;
    virtual void MousePress(QGraphicsSceneMouseEvent* event) = 0;
    virtual void MouseMove(QGraphicsSceneMouseEvent* event) = 0;
    virtual void MouseRelease(QGraphicsSceneMouseEvent* event) = 0;
    virtual void MouseDoubleClick(QGraphicsSceneMouseEvent* event) = 0;
    // Whether a release at this scene point, about to be handed over, works on an
    // entry of the lane (ends a drag, opens an editor or a menu) rather than being
    // a plain click into the lane.
    virtual bool TakesRelease(const QPointF& scene_pos, Qt::MouseButton button) const {
        Q_UNUSED(scene_pos);
        Q_UNUSED(button);
        return false;
    }

    // Scene y of the band; bottom is exclusive.
    int top() const { return top_; }
    int bottom() const { return bottom_; }
    int height() const { return bottom_ - top_; }
    void set_band(int top, int bottom) {
        top_ = top;
        bottom_ = bottom;
    }

protected:
    // Strictly inside the band: its edges belong to no lane.
    bool InBand(double y) const { return top_ < y && y < bottom_; }
    double PixelsPerTick() const;
    // Ticks between two scene x, each truncated to a whole tick first.
    int TickDelta(double from_x, double to_x) const;
    // The playhead's tick in the current work, unsnapped.
    int PlayheadTick() const;
    void SetViewCursor(Qt::CursorShape shape) const;
    void UnsetViewCursor() const;
    void RepaintView() const;
    static void Toast(int level, const QString& text);
    static std::shared_ptr<Work> CurrentWork();

    TrackState* state() const { return state_; }
    TrackScaleYAxis* y_axis() const { return y_axis_; }
    ScaledXAxis* x_axis() const { return x_axis_; }

    int hover_part_ = kHoverNothing;
    int hover_index_ = -1;
    // Rebuilt by every paint, one per entry that can be hit.
    QList<QRect> hit_rects_;
    bool dragging_ = false;
    double press_x_ = -1.0;
    int drag_origin_ = -1;

private:
    TrackState* state_;
    TrackScaleYAxis* y_axis_;
    ScaledXAxis* x_axis_;
    int top_ = 0;
    int bottom_ = 0;
};

}  // namespace quorvel
