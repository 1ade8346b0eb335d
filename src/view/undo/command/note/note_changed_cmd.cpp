#include "view/undo/command/note/note_changed_cmd.h"

#include "models/works/current_work.h"
#include "view/undo/command/note/content_extent.h"
#include "view/undo/command/piano_state_interface.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

namespace {

QString AddNoteText() { return QStringLiteral("添加音符"); }

// Only a redo of an addition lengthens the content; its undo leaves it longer.
void AddToPattern(const PianoUndoCmd& command, const std::shared_ptr<Note>& note, bool extend_content) {
    const std::shared_ptr<SingPattern>& pattern = command.pattern();
    if (pattern == nullptr || note == nullptr) {
        return;
    }
    if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
        work->UpdateNoteRapPitch(pattern, note);
    }
    if (extend_content) {
        ExtendContentTo(*pattern, note->NoteEndTick());
    }
    pattern->AddNote(note);
    if (command.controller() != nullptr) {
        command.controller()->AddNoteItem(note, true);
    }
}

void RemoveFromPattern(const PianoUndoCmd& command, const std::shared_ptr<Note>& note) {
    const std::shared_ptr<SingPattern>& pattern = command.pattern();
    if (pattern == nullptr || note == nullptr) {
        return;
    }
    if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
        work->UpdateNoteRapPitch(pattern, note);
    }
    if (command.controller() != nullptr) {
        command.controller()->RemoveNoteItem(note);
    }
    pattern->RemoveNote(note);
}

}  // namespace

NoteChangedCmd::NoteChangedCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent)
    : PianoUndoCmd(controller, parent), note_(std::move(note)) {
    setText(AddNoteText());
}

void NoteChangedCmd::redo() {
    PianoUndoCmd::redo();
    if (is_delete_) {
        RemoveFromPattern(*this, note_);
    } else {
        AddToPattern(*this, note_, true);
    }
    ValidateAndRepaint();
}

void NoteChangedCmd::undo() {
    PianoUndoCmd::undo();
    if (is_delete_) {
        AddToPattern(*this, note_, false);
    } else {
        RemoveFromPattern(*this, note_);
    }
    ValidateAndRepaint();
}

NotesAddedCmd::NotesAddedCmd(PianoStateInterface* controller, QList<std::shared_ptr<Note>> notes,
                             QUndoCommand* parent)
    : PianoUndoCmd(controller, parent), notes_(std::move(notes)) {
    setText(AddNoteText());
}

void NotesAddedCmd::redo() {
    PianoUndoCmd::redo();
    for (const std::shared_ptr<Note>& note : std::as_const(notes_)) {
        AddToPattern(*this, note, true);
    }
    ValidateAndRepaint();
}

void NotesAddedCmd::undo() {
    PianoUndoCmd::undo();
    for (auto note = notes_.crbegin(); note != notes_.crend(); ++note) {
        RemoveFromPattern(*this, *note);
    }
    ValidateAndRepaint();
}

}  // namespace quorvel
