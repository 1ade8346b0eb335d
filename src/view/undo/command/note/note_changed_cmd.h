#pragma once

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
    // Only a redo of an addition lengthens the content; its undo leaves it longer.
    void AddToPattern(bool extend_content);
    void RemoveFromPattern();

    std::shared_ptr<Note> note_;
    bool is_delete_ = false;
};

}  // namespace quorvel
