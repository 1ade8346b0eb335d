/*
 * Sets a note's start, length and key together: redo applies the new triple, undo the old one,
 * both through Apply. SetNewValues has to come before the first redo and SetOldValues before the
 * first undo, since unset triples are all 0.
 */
#include "view/undo/command/note/note_geometry_cmd.h"

#include "models/works/current_work.h"
#include "view/undo/command/note/content_extent.h"
#include "view/undo/command/piano_state_interface.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

NoteGeometryCmd::NoteGeometryCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent)
    : PianoUndoCmd(controller, parent), note_(std::move(note)) {}

void NoteGeometryCmd::SetNewValues(int start, int length, int key) {
    new_start_ = start;
    new_length_ = length;
    new_key_ = key;
}

void NoteGeometryCmd::SetOldValues(int start, int length, int key) {
    old_start_ = start;
    old_length_ = length;
    old_key_ = key;
}

void NoteGeometryCmd::redo() {
    PianoUndoCmd::redo();
    if (pattern() != nullptr) {
        // For start 960 and length 480 the content must reach tick 1440; undo leaves it that long.
        ExtendContentTo(*pattern(), new_start_ + new_length_);
    }
    Apply(new_start_, new_length_, new_key_);
}

void NoteGeometryCmd::undo() {
    PianoUndoCmd::undo();
    Apply(old_start_, old_length_, old_key_);
}

void NoteGeometryCmd::Apply(int start, int length, int key) {
    if (note_ == nullptr) {
        return;
    }
    note_->set_start(start);
    note_->set_width(length);
    note_->set_key_index(key);
    if (const std::shared_ptr<Work> work = CurrentEditedWork(); work != nullptr && pattern() != nullptr) {
        work->UpdateNoteRapPitch(pattern(), note_);
    }
    if (controller() != nullptr) {
        controller()->UpdateNoteItem(note_);
    }
    // A new start can change the note's place in the order, so the pattern is sorted again here.
    ValidateAndRepaint();
}

}  // namespace quorvel
