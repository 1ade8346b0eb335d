/*
 * Adds or removes one note on redo and does the opposite on undo, both through the same two
 * helpers. The base call comes first and switches to the command's pattern; then the pattern and
 * its note item change, and ValidateAndRepaint sorts and validates the result, at once or when the
 * running batch ends.
 */
#include "view/undo/command/note/note_changed_cmd.h"

#include "models/works/current_work.h"
#include "view/undo/command/note/content_extent.h"
#include "view/undo/command/piano_state_interface.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

NoteChangedCmd::NoteChangedCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent)
    : PianoUndoCmd(controller, parent), note_(std::move(note)) {
    setText(QStringLiteral("添加音符"));
}

void NoteChangedCmd::redo() {
    PianoUndoCmd::redo();
    if (is_delete_) {
        RemoveFromPattern();
    } else {
        AddToPattern(true);
    }
    ValidateAndRepaint();
}

void NoteChangedCmd::undo() {
    PianoUndoCmd::undo();
    if (is_delete_) {
        // Taking the note out never shortened the content, so there is nothing to lengthen when it
        // returns.
        AddToPattern(false);
    } else {
        RemoveFromPattern();
    }
    ValidateAndRepaint();
}

void NoteChangedCmd::AddToPattern(bool extend_content) {
    if (pattern() == nullptr || note_ == nullptr) {
        return;
    }
    if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
        work->UpdateNoteRapPitch(pattern(), note_);
    }
    if (extend_content) {
        ExtendContentTo(*pattern(), note_->NoteEndTick());
    }
    pattern()->AddNote(note_);
    if (controller() != nullptr) {
        controller()->AddNoteItem(note_, true);
    }
}

void NoteChangedCmd::RemoveFromPattern() {
    if (pattern() == nullptr || note_ == nullptr) {
        return;
    }
    if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
        work->UpdateNoteRapPitch(pattern(), note_);
    }
    // The item goes before the note does, the reverse of AddToPattern, so this command never
    // leaves an item whose note the pattern has lost.
    if (controller() != nullptr) {
        controller()->RemoveNoteItem(note_);
    }
    pattern()->RemoveNote(note_);
}

}  // namespace quorvel
