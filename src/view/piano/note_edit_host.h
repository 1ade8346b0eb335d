#pragma once

#include <QList>

#include "view/undo/command/piano_state_interface.h"

class QGraphicsScene;
class QUndoCommand;

namespace quorvel {

class NoteEditTarget;
class PianoScaleYAxis;
class ScaledXAxis;

// The piano-roll controller as the lyric entry and the note operations see it:
// its axes, its scene, its note items and the one commit of their edit copies.
class NoteEditHost : public PianoStateInterface {
public:
    virtual ScaledXAxis* x_axis() const = 0;
    virtual PianoScaleYAxis* y_axis() const = 0;
    virtual QGraphicsScene* note_scene() const = 0;
    // Every note item, by note start (ties in no set order).
    virtual QList<NoteEditTarget*> SortedNoteItems() const = 0;
    // The selected ones, by note start.
    virtual QList<NoteEditTarget*> SelectedNoteItems() const = 0;
    // Gathers every edit copy into one parent command (a new one when `parent`
    // is null); with move_params the curves under moved notes follow them; with
    // push the parent goes onto the undo stack when it has children and is
    // deleted otherwise.
    virtual void CommitNoteEdits(bool move_params, bool set_text, QUndoCommand* parent, bool push) = 0;
};

}  // namespace quorvel
