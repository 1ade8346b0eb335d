#pragma once

#include <QObject>
#include <QPixmap>
#include <QRect>

#include <memory>

#include "view/piano/params/anchor_curve.h"
#include "view/undo/command/anchor_line_interface.h"

class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QPainter;

namespace quorvel {

class PianoScaleYAxis;
class PianoState;

// The anchor tool: points placed over the pitch line with a smooth curve through
// them. Each gesture is one "编辑锚点" command; the apply icon samples the curve
// into the pitch curve ("提交锚点"), the cancel icon drops the points.
class AnchorLayer : public QObject, public AnchorLineInterface {
    Q_OBJECT
public:
    static constexpr int kIconSize = 24;
    static constexpr int kPickRadius = 5;

    AnchorLayer(QGraphicsScene* scene, PianoState* controller, ScaledXAxis* x_axis, PianoScaleYAxis* y_axis);

    void OnMousePress(QGraphicsSceneMouseEvent* event);
    void OnMouseMove(QGraphicsSceneMouseEvent* event);
    void OnMouseRelease(QGraphicsSceneMouseEvent* event);
    void Paint(QPainter* painter);
    void Commit();

    QList<QPointF> AnchorPoints() const override;
    void SetAnchorPoints(const QList<QPointF>& points) override;

    AnchorCurve& curve() { return curve_; }
    QGraphicsScene* scene() const { return scene_; }
    QRect BoundingBox() const;
    std::shared_ptr<QPointF> PointNear(const QPointF& pos) const;
    void MovePoint(const std::shared_ptr<QPointF>& point, const QPointF& to);
    QRect ApplyIconRect() const;
    QRect CancelIconRect() const;
    bool IsOnApplyIcon(const QPointF& pos) const;
    bool IsOnCancelIcon(const QPointF& pos) const;
    bool IsOnIcon(const QPointF& pos) const { return IsOnApplyIcon(pos) || IsOnCancelIcon(pos); }

private:
    int TickAt(double x) const;
    void SetViewCursor(Qt::CursorShape shape) const;
    // Clears the uncommitted anchors without a command.
    void DropAnchors();

    bool is_pressed_ = false;
    bool is_committing_ = false;
    QPixmap cancel_pixmap_;
    QPixmap apply_pixmap_;
    AnchorCurve curve_;
    ScaledXAxis* x_axis_;
    PianoScaleYAxis* y_axis_;
    QGraphicsScene* scene_;
    PianoState* controller_;
    std::shared_ptr<QPointF> dragged_point_;
    QList<QPointF> before_;
};

}  // namespace quorvel
