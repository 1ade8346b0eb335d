#pragma once

#include "view/undo/command/note/note_property_cmd.h"
#include "works/bean/note.h"

namespace quorvel {

// Writes the user's consonant length; builders store the user's own length (0
// while the automatic one holds) as the old value, so undoing an edit of an
// automatic consonant gives it back to the automatic one.
class NoteConsonantCmd : public NoteIntPropertyCmd {
public:
    NoteConsonantCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent = nullptr)
        : NoteIntPropertyCmd(controller, std::move(note), parent) {}

protected:
    void Store(Note& note, int value) override { note.SetUserConsonantLen(value); }
};

}  // namespace quorvel
