#pragma once

#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QPointF>

#include <memory>

namespace quorvel {

class ScaledXAxis;

// The anchor points of the pitch editor with the smooth path through them. A
// point's x is a whole tick, its y a scene y; the list stays in ascending x.
// Copies are deep: a copy never shares a point with the curve it came from.
class AnchorCurve {
public:
    explicit AnchorCurve(ScaledXAxis* axis = nullptr) : axis_(axis) {}
    AnchorCurve(const AnchorCurve& other);
    AnchorCurve& operator=(const AnchorCurve& other);

    const QList<std::shared_ptr<QPointF>>& points() const { return points_; }
    const QPainterPath& path() const { return path_; }
    ScaledXAxis* axis() const { return axis_; }

    // Flat at every anchor: cubic segments whose control points share the
    // anchors' heights halfway between them.
    void RebuildPath();
    // At the bisection position; an equal x goes before the equal point found.
    void InsertPoint(const std::shared_ptr<QPointF>& point);
    // By identity; an absent point changes nothing.
    void RemovePoint(const std::shared_ptr<QPointF>& point);
    void Clear();
    // The points as values, and a whole line put back in the order given.
    QList<QPointF> PointValues() const;
    void SetPointValues(const QList<QPointF>& values);
    // (first tick, last tick), or (0, 0) with fewer than two points.
    QPair<int, int> TickRange() const;
    QPointF PointAtPercent(double t) const { return path_.pointAtPercent(t); }
    double SceneX(const QPointF& point) const;

private:
    QList<std::shared_ptr<QPointF>> points_;
    QPainterPath path_;
    ScaledXAxis* axis_ = nullptr;
};

}  // namespace quorvel
