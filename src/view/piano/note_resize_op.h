#pragma once

class QGraphicsSceneMouseEvent;

namespace quorvel {

class NoteEditHost;
class NoteEditTarget;

// Stretches the selected notes from either edge, and drags one note's
// consonant and breath handles. Writes only the items' edit copies.
class NoteResizeOp {
public:
    // A note never gets this short or shorter from an edge drag.
    static constexpr int kMinLength = 14;

    explicit NoteResizeOp(NoteEditHost* host) : host_(host) {}

    void DragStart(const QGraphicsSceneMouseEvent* event, NoteEditTarget* item);
    void DragEnd(const QGraphicsSceneMouseEvent* event, NoteEditTarget* item);
    void DragConsonant(const QGraphicsSceneMouseEvent* event, NoteEditTarget* item);
    void DragBreath(const QGraphicsSceneMouseEvent* event, NoteEditTarget* item);

private:
    // The snapped tick under the mouse relative to the pattern; 0 without one.
    int SnappedPatternTick(double scene_x) const;
    // Handle drags: distance from the mouse to the note start, capped at the
    // ticks of `cap_seconds` from the song start; 1 on or past the start.
    int HandleLength(double scene_x, NoteEditTarget* item, double cap_seconds) const;

    NoteEditHost* host_;
};

}  // namespace quorvel
