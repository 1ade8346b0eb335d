#pragma once

#include <QList>

#include <memory>

#include "view/undo/command/note/piano_undo_cmd.h"

namespace quorvel {

class Note;

// Adds a note to the pattern, or with is_delete takes it out; the command keeps
// the note, so an undone deletion brings back the same object.
class NoteChangedCmd : public PianoUndoCmd {
public:
    NoteChangedCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

    void SetIsDelete(bool is_delete) { is_delete_ = is_delete; }
    bool is_delete() const { return is_delete_; }
    const std::shared_ptr<Note>& note() const { return note_; }

private:
    std::shared_ptr<Note> note_;
    bool is_delete_ = false;
};

// Adds many notes to the pattern in one step, a paste of thousands: what each
// note's own command would repeat, showing the pattern, validating it, is done
// once. Undo takes them out, the last added first.
class NotesAddedCmd : public PianoUndoCmd {
public:
    NotesAddedCmd(PianoStateInterface* controller, QList<std::shared_ptr<Note>> notes, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    QList<std::shared_ptr<Note>> notes_;
};

}  // namespace quorvel
