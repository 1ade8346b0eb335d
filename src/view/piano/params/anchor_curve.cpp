/*
 * Keeps a list of anchor points, with x in ticks, and the smooth painter path drawn through them.
 * The methods that change the list rebuild or clear the path themselves. Points are held by shared
 * pointer, so changing one through its pointer leaves the path as it was until RebuildPath runs.
 */
#include "view/piano/params/anchor_curve.h"

#include "view/graphics/scaled_x_axis.h"

namespace quorvel {

AnchorCurve::AnchorCurve(const AnchorCurve& other) : path_(other.path_), axis_(other.axis_) {
    for (const std::shared_ptr<QPointF>& point : other.points_) {
        // Copies the point itself; sharing the pointer would let a change in one curve move the
        // anchors of the other.
        points_.append(std::make_shared<QPointF>(*point));
    }
}

AnchorCurve& AnchorCurve::operator=(const AnchorCurve& other) {
    if (this != &other) {
        AnchorCurve copy(other);
        points_ = std::move(copy.points_);
        path_ = other.path_;
        axis_ = other.axis_;
    }
    return *this;
}

double AnchorCurve::SceneX(const QPointF& point) const {
    const double px = axis_ != nullptr ? axis_->UnitPixels() : ScaledXAxis::kBase;
    // The fraction of a tick is dropped, so an anchor at 10.7 is drawn at tick 10.
    return static_cast<int>(point.x()) * px;
}

QList<QPointF> AnchorCurve::PointValues() const {
    QList<QPointF> values;
    values.reserve(points_.size());
    for (const std::shared_ptr<QPointF>& point : points_) {
        values.append(*point);
    }
    return values;
}

void AnchorCurve::SetPointValues(const QList<QPointF>& values) {
    points_.clear();
    for (const QPointF& value : values) {
        points_.append(std::make_shared<QPointF>(value));
    }
    RebuildPath();
}

void AnchorCurve::RebuildPath() {
    path_.clear();
    if (points_.size() < 2) {
        return;
    }
    path_.moveTo(SceneX(*points_.first()), points_.first()->y());
    for (int i = 1; i < points_.size(); ++i) {
        const QPointF& a = *points_[i - 1];
        const QPointF& b = *points_[i];
        const double ax = SceneX(a);
        const double bx = SceneX(b);
        const double m = (ax + bx) / 2;
        // Both control points sit at the middle x, each at the height of its own anchor, so the
        // curve leaves and enters every anchor horizontally and neighbouring pieces join without a
        // kink.
        path_.cubicTo(QPointF(m, a.y()), QPointF(m, b.y()), QPointF(bx, b.y()));
    }
}

void AnchorCurve::InsertPoint(const std::shared_ptr<QPointF>& point) {
    const int n = static_cast<int>(points_.size());
    const double p = point->x();
    int at = 0;
    if (n > 0) {
        int lo = 0;
        int hi = n - 1;
        if (hi > 1) {
            while (lo + 1 < hi) {
                // Relies on the points being sorted by x. Inserting 15 into 0, 10, 20, 30 narrows
                // to the pair 10 and 20, and the new point goes in at index 2.
                const int mid = (lo + hi) / 2;
                if (points_[mid]->x() <= p) {
                    lo = mid;
                } else {
                    hi = mid;
                }
            }
        }
        // An equal x counts as found, so the new point lands before the one it ties with.
        if (points_[lo]->x() >= p) {
            at = lo;
        } else if (points_[hi]->x() >= p) {
            at = hi;
        } else {
            at = hi + 1;
        }
    }
    points_.insert(at, point);
    RebuildPath();
}

void AnchorCurve::RemovePoint(const std::shared_ptr<QPointF>& point) {
    // Compares pointers, not coordinates: the caller must pass the very pointer the list holds,
    // and another point with equal values removes nothing.
    points_.removeOne(point);
    RebuildPath();
}

void AnchorCurve::Clear() {
    points_.clear();
    path_.clear();
}

QPair<int, int> AnchorCurve::TickRange() const {
    // A single anchor draws no curve, so it has no range either.
    if (points_.size() < 2) {
        return {0, 0};
    }
    return {static_cast<int>(points_.first()->x()), static_cast<int>(points_.last()->x())};
}

}  // namespace quorvel
