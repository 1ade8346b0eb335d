#pragma once

#include "view/undo/command/note/note_property_cmd.h"
#include "works/bean/note.h"

namespace quorvel {

// Writes the user's consonant length; builders store the effective length as the
// old value, so undoing an edit of an automatic consonant keeps it as the user's.
class NoteConsonantCmd : public NoteIntPropertyCmd {
public:
    NoteConsonantCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent = nullptr)
        : NoteIntPropertyCmd(controller, std::move(note), parent) {}

protected:
    void Store(Note& note, int value) override { note.SetUserConsonantLen(value); }
};

}  // namespace quorvel
