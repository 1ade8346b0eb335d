#pragma once

#include <memory>

#include "view/undo/command/note/piano_undo_cmd.h"

namespace quorvel {

class Note;

// Moves or resizes a note or changes its key. Ticks are relative to the
// pattern's content start.
class NoteGeometryCmd : public PianoUndoCmd {
public:
    NoteGeometryCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

    void SetNewValues(int start, int length, int key);
    void SetOldValues(int start, int length, int key);
    const std::shared_ptr<Note>& note() const { return note_; }

private:
    void Apply(int start, int length, int key);

    std::shared_ptr<Note> note_;
    int old_start_ = 0;
    int old_length_ = 0;
    int old_key_ = 0;
    int new_start_ = 0;
    int new_length_ = 0;
    int new_key_ = 0;
};

}  // namespace quorvel
