#pragma once

class QGraphicsSceneMouseEvent;

namespace quorvel {

class BasePatternItem;
class TrackState;

// Trims or extends the audible part of the patterns a drag picked up, at one end.
class PatternResizeOp {
public:
    explicit PatternResizeOp(TrackState* state) : state_(state) {}

    // Right edge: every item of the drag changes its length by the same amount.
    void DragEnd(QGraphicsSceneMouseEvent* event, BasePatternItem* dragged);
    // Left edge: every item of the drag gets the same offset from its content start.
    void DragStart(QGraphicsSceneMouseEvent* event, BasePatternItem* dragged);

private:
    TrackState* state_;
};

}  // namespace quorvel
