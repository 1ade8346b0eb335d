#pragma once

class QGraphicsSceneMouseEvent;

namespace quorvel {

class NoteEditHost;
class NoteEditTarget;

// Moves the selected notes in time and pitch, snapping so that the note whose
// grid position is nearest decides the step for the whole group. Writes only
// the items' edit copies; the host commits them.
class NoteMoveOp {
public:
    explicit NoteMoveOp(NoteEditHost* host) : host_(host) {}

    // The delta that puts this note's start on the grid, never before the
    // pattern start.
    int SnapDelta(NoteEditTarget* item, int tick_delta) const;
    // Deltas apply to the notes' stored start and key, so a drag passes its
    // total offset since the press.
    void MoveSelected(int tick_delta, int key_delta, bool snap);
    // A body drag: the mouse against the left-button press position the event
    // carries.
    void DragTo(const QGraphicsSceneMouseEvent* event, NoteEditTarget* item);

private:
    NoteEditHost* host_;
};

}  // namespace quorvel
