#pragma once

#include <memory>

#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

class Note;
class PianoStateInterface;
class SingPattern;

// The two rap control pitches of a note; -1, -1 clears the control.
class RapCtrlCommand : public QvUndoCmd {
public:
    RapCtrlCommand(PianoStateInterface* controller, std::shared_ptr<Note> note, float old_left, float old_right,
                   float new_left, float new_right, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    void Apply(float left, float right);

    PianoStateInterface* controller_;
    std::shared_ptr<Note> note_;
    // The note's pattern, the one shown when the edit was made: an undo while
    // another is shown still has the note's pattern rendered again.
    std::weak_ptr<SingPattern> pattern_;
    float old_left_;
    float old_right_;
    float new_left_;
    float new_right_;
};

}  // namespace quorvel
