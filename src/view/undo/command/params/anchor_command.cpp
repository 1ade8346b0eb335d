/*
 * Swaps an anchor line between two complete point lists, so a step never has to know which anchor
 * was moved, added or removed.
 */
#include "view/undo/command/params/anchor_command.h"

#include <QCoreApplication>

#include "view/undo/command/anchor_line_interface.h"

namespace quorvel {

AnchorCommand::AnchorCommand(AnchorLineInterface* line, QList<QPointF> old_points, QList<QPointF> new_points,
                             QUndoCommand* parent)
    : QvUndoCmd(parent, true, false),
      old_points_(std::move(old_points)),
      new_points_(std::move(new_points)),
      line_(line) {
    setText(QCoreApplication::translate("quorvel::AnchorCommand", "编辑锚点"));
}

void AnchorCommand::redo() {
    // The line is held by a raw pointer, so it has to outlive the command; null makes the step do
    // nothing.
    if (line_ != nullptr) {
        line_->SetAnchorPoints(new_points_);
    }
}

void AnchorCommand::undo() {
    if (line_ != nullptr) {
        line_->SetAnchorPoints(old_points_);
    }
}

}  // namespace quorvel
