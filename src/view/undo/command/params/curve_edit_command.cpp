/*
 * Replays a stroke by copying a run of values into one curve of the pattern, from the same start
 * index in both directions. redo clips the run to the content length, while undo offers the old
 * run whole. Both end in WriteAndPublish, which clips to the curve itself, passes volume changes
 * to the engine, repaints and marks the pattern.
 */
#include "view/undo/command/params/curve_edit_command.h"

#include <QCoreApplication>

#include <algorithm>

#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"
#include "models/works/current_work.h"
#include "view/undo/command/piano_state_interface.h"
#include "works/bean/curve_container.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

CurveEditCommand::CurveEditCommand(PianoStateInterface* controller, std::shared_ptr<SingPattern> pattern,
                                   int start_index, int curve_type, QList<float> old_values, QList<float> new_values,
                                   QUndoCommand* parent)
    : QvUndoCmd(parent, true, false),
      start_index_(start_index),
      curve_type_(curve_type),
      new_values_(std::move(new_values)),
      old_values_(std::move(old_values)),
      controller_(controller),
      pattern_(std::move(pattern)) {
    setText(QCoreApplication::translate("quorvel::CurveEditCommand", "编辑曲线"));
}

void CurveEditCommand::redo() {
    if (pattern_ == nullptr || start_index_ < 0 || start_index_ > pattern_->real_dur()) {
        return;
    }
    // Clipped to the content; any stroke that leaves a value inside is written, so
    // a short one undone and redone comes back as the history says.
    const int count = std::min(static_cast<int>(new_values_.size()), pattern_->real_dur() - start_index_);
    // With a content length of 100, a start of 95 and 10 values, count is 5. A start of exactly
    // 100 passes the check above and ends here with 0.
    if (count < 1) {
        return;
    }
    WriteAndPublish(new_values_, count);
}

void CurveEditCommand::undo() {
    if (pattern_ == nullptr || start_index_ < 0) {
        return;
    }
    WriteAndPublish(old_values_, static_cast<int>(old_values_.size()));
}

void CurveEditCommand::WriteAndPublish(const QList<float>& values, int count) {
    QList<float>* curve = pattern_->GetCurve(curve_type_);
    if (curve == nullptr) {
        return;
    }
    // This guards the end of the curve but not the end of values, so a caller must not pass a
    // count above values.size().
    count = std::min(count, static_cast<int>(curve->size()) - start_index_);
    if (count <= 0) {
        return;
    }
    std::copy_n(values.cbegin(), count, curve->begin() + start_index_);
    const std::shared_ptr<Work> work = CurrentEditedWork();
    // The copy comes first because the engine call is handed the pattern, which by now holds the
    // new values; it names just the range written.
    if (curve_type_ == CurveContainer::kVolumeCurve && work != nullptr) {
        Singleton<AudioBridge>::Instance()->ModifyPatternVolume(*work, *pattern_, start_index_, count);
    }
    if (controller_ != nullptr) {
        controller_->RepaintScene();
        controller_->RepaintViewport();
    }
    // The early returns above leave the flag as it was when nothing was written.
    pattern_->is_dirty = true;
}

}  // namespace quorvel
