#pragma once

#include "view/undo/command/note/note_property_cmd.h"
#include "works/bean/note.h"

namespace quorvel {

// Writes the rap tone of a note.
class NoteToneCmd : public NoteIntPropertyCmd {
public:
    NoteToneCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent = nullptr)
        : NoteIntPropertyCmd(controller, std::move(note), parent) {}

protected:
    void Store(Note& note, int value) override { note.set_tone(value); }
};

}  // namespace quorvel
