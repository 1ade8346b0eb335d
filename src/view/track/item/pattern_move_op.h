#pragma once

class QGraphicsSceneMouseEvent;

namespace quorvel {

class BasePatternItem;
class TrackState;

// Moves the patterns a drag picked up in time and across rows by one common offset,
// measured from the press, so no item leaves tick 0 or the track list.
class PatternMoveOp {
public:
    explicit PatternMoveOp(TrackState* state) : state_(state) {}

    // The delta that puts the item's audible start on the grid, not before 0.
    int SnapDelta(const BasePatternItem* item, int delta) const;
    void DragTo(QGraphicsSceneMouseEvent* event, BasePatternItem* dragged);

private:
    TrackState* state_;
};

}  // namespace quorvel
