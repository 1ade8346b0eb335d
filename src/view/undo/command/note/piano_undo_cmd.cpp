/*
 * Gives the note commands their shared steps. The constructor captures the controller's current
 * track and pattern; each redo or undo runs any child commands, switches back to that pair and
 * marks the pattern dirty. Subclasses call this first, then change the note, and end with
 * ValidateAndRepaint where order or validity may be affected.
 */
#include "view/undo/command/note/piano_undo_cmd.h"

#include "models/service/track_module_service.h"
#include "models/works/current_work.h"
#include "view/undo/command/note/note_batch.h"
#include "view/undo/command/piano_state_interface.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"

namespace quorvel {

PianoUndoCmd::PianoUndoCmd(PianoStateInterface* controller, QUndoCommand* parent)
    : QvUndoCmd(parent, true, false),
      controller_(controller),
      track_(controller != nullptr ? controller->CurrentTrack() : nullptr),
      pattern_(controller != nullptr ? controller->CurrentPattern() : nullptr) {}

void PianoUndoCmd::undo() {
    QUndoCommand::undo();
    ShowEditedPattern();
}

void PianoUndoCmd::redo() {
    QUndoCommand::redo();
    ShowEditedPattern();
}

void PianoUndoCmd::ShowEditedPattern() {
    if (controller_ != nullptr) {
        controller_->SwitchPattern(track_, pattern_);
    }
    // The track view selects the pattern's item; the commands of one many-note
    // edit share the pattern, so it hears of it once, not once per note.
    if (NoteBatch::IsNewInRun(pattern_.get())) {
        emit Singleton<TrackModuleService>::Instance()->SnSwitchPatternSelectedByPianoUndoCmd(pattern_);
    }
    if (pattern_ != nullptr) {
        pattern_->is_dirty = true;
    }
}

void PianoUndoCmd::ValidateAndRepaint() {
    if (pattern_ == nullptr) {
        return;
    }
    // The work may run after this call has returned, so it shares ownership of the pattern and
    // does not capture the command; the controller is a plain pointer and must live until the
    // batch ends.
    const std::shared_ptr<SingPattern> pattern = pattern_;
    PianoStateInterface* controller = controller_;
    const auto validate = [pattern, controller] {
        pattern->SortNotes();
        if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
            work->ValidateNotes(pattern);
        }
        if (controller != nullptr) {
            controller->RepaintScene();
        }
    };
    // With the pattern as key, 500 notes changed in one batch cost one sort, one validation and
    // one repaint.
    if (!NoteBatch::Defer(pattern.get(), validate)) {
        validate();
    }
}

}  // namespace quorvel
