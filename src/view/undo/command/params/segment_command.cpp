/*
 * Pastes one of two stored segments into the pattern's curves, the new one for redo and the old
 * one for undo. Both go in at the same start index, so the old segment must have been taken from
 * there for undo to put back what redo overwrote.
 */
#include "view/undo/command/params/segment_command.h"

#include <QCoreApplication>

#include "works/bean/curve_container.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {

SegmentCommand::SegmentCommand(std::shared_ptr<SingPattern> pattern, std::shared_ptr<CurveContainer> old_segment,
                               std::shared_ptr<CurveContainer> new_segment, int start_index, QUndoCommand* parent)
    : QvUndoCmd(parent, true, false),
      pattern_(std::move(pattern)),
      old_segment_(std::move(old_segment)),
      new_segment_(std::move(new_segment)),
      start_index_(start_index) {
    setText(QCoreApplication::translate("quorvel::SegmentCommand", "编辑曲线"));
}

void SegmentCommand::redo() { Paste(new_segment_); }

void SegmentCommand::undo() { Paste(old_segment_); }

void SegmentCommand::Paste(const std::shared_ptr<CurveContainer>& segment) {
    // A null segment makes its own direction do nothing.
    if (pattern_ != nullptr && segment != nullptr) {
        pattern_->curves()->Paste(segment, start_index_);
    }
}

}  // namespace quorvel
