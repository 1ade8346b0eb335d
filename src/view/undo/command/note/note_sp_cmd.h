#pragma once

#include "view/undo/command/note/note_property_cmd.h"
#include "works/bean/note.h"

namespace quorvel {

// Writes the user's breath length; builders store the user's own length (0
// while the automatic one holds) as the old value.
class NoteSpCmd : public NoteIntPropertyCmd {
public:
    NoteSpCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent = nullptr)
        : NoteIntPropertyCmd(controller, std::move(note), parent) {}

protected:
    void Store(Note& note, int value) override { note.set_user_sp_len(value); }
};

}  // namespace quorvel
