/*
 * Writes a pair of pitches into a note, the new pair for redo and the old one for undo, then marks
 * the note's pattern and repaints.
 */
#include "view/undo/command/params/rap_ctrl_command.h"

#include "view/undo/command/piano_state_interface.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

// The pattern is read from the controller here, so build the command while the note's own pattern
// is shown.
RapCtrlCommand::RapCtrlCommand(PianoStateInterface* controller, std::shared_ptr<Note> note, float old_left,
                               float old_right, float new_left, float new_right, QUndoCommand* parent)
    : QvUndoCmd(parent, true, false),
      controller_(controller),
      note_(std::move(note)),
      pattern_(controller != nullptr ? controller->CurrentPattern() : nullptr),
      old_left_(old_left),
      old_right_(old_right),
      new_left_(new_left),
      new_right_(new_right) {}

void RapCtrlCommand::redo() { Apply(new_left_, new_right_); }

void RapCtrlCommand::undo() { Apply(old_left_, old_right_); }

void RapCtrlCommand::Apply(float left, float right) {
    if (note_ != nullptr) {
        note_->left_pitch = left;
        note_->right_pitch = right;
    }
    if (controller_ == nullptr) {
        return;
    }
    // The weak pointer does not keep the pattern alive; once it is gone the pitches are still
    // written and the views repainted.
    if (const std::shared_ptr<SingPattern> pattern = pattern_.lock()) {
        pattern->is_dirty = true;
    }
    controller_->RepaintScene();
    controller_->RepaintViewport();
}

}  // namespace quorvel
