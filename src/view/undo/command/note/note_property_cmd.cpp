/*
 * Runs a property edit in both directions: after the base call has switched to the command's
 * pattern, WriteAndRefresh passes the note to the subclass's Write and then has the controller
 * update the item, which so follows the changed note.
 */
#include "view/undo/command/note/note_property_cmd.h"

#include "view/undo/command/piano_state_interface.h"
#include "works/bean/note.h"

namespace quorvel {

NotePropertyCmd::NotePropertyCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent)
    : PianoUndoCmd(controller, parent), note_(std::move(note)) {}

void NotePropertyCmd::undo() {
    PianoUndoCmd::undo();
    WriteAndRefresh(false);
}

void NotePropertyCmd::redo() {
    PianoUndoCmd::redo();
    WriteAndRefresh(true);
}

void NotePropertyCmd::WriteAndRefresh(bool new_value) {
    if (note_ == nullptr) {
        return;
    }
    Write(*note_, new_value);
    if (controller() != nullptr) {
        controller()->UpdateNoteItem(note_);
    }
}

}  // namespace quorvel
