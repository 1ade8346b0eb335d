#include "view/undo/command/params/anchor_command.h"

#include <QCoreApplication>
#include <QGraphicsScene>

#include "view/piano/params/anchor_layer.h"

namespace quorvel {

AnchorCommand::AnchorCommand(QGraphicsScene* scene, const AnchorCurve& old_line, AnchorLayer* layer,
                             const AnchorCurve& new_line, QUndoCommand* parent)
    : QvUndoCmd(parent, true, false), old_line_(old_line), new_line_(new_line), layer_(layer), scene_(scene) {
    setText(QCoreApplication::translate("quorvel::AnchorCommand", "编辑锚点"));
}

void AnchorCommand::redo() { Apply(new_line_); }

void AnchorCommand::undo() { Apply(old_line_); }

void AnchorCommand::Apply(const AnchorCurve& line) {
    if (layer_ != nullptr) {
        layer_->curve().Clear();
        layer_->curve() = line;
    }
    if (scene_ != nullptr) {
        scene_->update();
    }
}

}  // namespace quorvel
