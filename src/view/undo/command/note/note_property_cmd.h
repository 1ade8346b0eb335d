#pragma once

#include <memory>

#include "view/undo/command/note/piano_undo_cmd.h"

namespace quorvel {

class Note;

// The base of the commands that change one property of a note: redo writes the
// new value, undo the old one, and the note's item shows it. Neither order nor
// validity of the notes changes, so nothing is sorted or validated.
class NotePropertyCmd : public PianoUndoCmd {
public:
    NotePropertyCmd(PianoStateInterface* controller, std::shared_ptr<Note> note, QUndoCommand* parent);

    void undo() override;
    void redo() override;

    const std::shared_ptr<Note>& note() const { return note_; }

protected:
    virtual void Write(Note& note, bool new_value) = 0;

private:
    void WriteAndRefresh(bool new_value);

    std::shared_ptr<Note> note_;
};

// A property held in one int: the old and new value and how the note stores it.
class NoteIntPropertyCmd : public NotePropertyCmd {
public:
    using NotePropertyCmd::NotePropertyCmd;

    void SetNewValues(int value) { new_value_ = value; }
    void SetOldValues(int value) { old_value_ = value; }

protected:
    void Write(Note& note, bool new_value) final { Store(note, new_value ? new_value_ : old_value_); }
    virtual void Store(Note& note, int value) = 0;

private:
    int old_value_ = 0;
    int new_value_ = 0;
};

}  // namespace quorvel
