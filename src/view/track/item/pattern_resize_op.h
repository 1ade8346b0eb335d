#pragma once

class QGraphicsSceneMouseEvent;

namespace quorvel {

class BasePatternItem;
class TrackState;

// Trims or extends the audible part of all selected patterns at one end.
class PatternResizeOp {
public:
    explicit PatternResizeOp(TrackState* state) : state_(state) {}

    // Right edge: every selected item changes its length by the same amount.
    void DragEnd(QGraphicsSceneMouseEvent* event, BasePatternItem* dragged);
    // Left edge: every selected item gets the same offset from its content start.
    void DragStart(QGraphicsSceneMouseEvent* event, BasePatternItem* dragged);

private:
    TrackState* state_;
};

}  // namespace quorvel
