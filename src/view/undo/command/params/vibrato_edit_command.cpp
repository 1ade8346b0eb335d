/*
 * Redo and undo differ just in which stored vibrato they hand to Apply, which overwrites the
 * values of the note's vibrato and redraws the scene.
 */
#include "view/undo/command/params/vibrato_edit_command.h"

#include <QCoreApplication>
#include <QGraphicsScene>

#include "works/bean/note.h"
#include "works/bean/vibrato.h"

namespace quorvel {

// The pointers are kept without cloning. Were the note's live vibrato passed as the old one, undo
// would copy it onto itself and restore nothing.
VibratoEditCommand::VibratoEditCommand(QGraphicsScene* scene, std::shared_ptr<Note> note,
                                       std::shared_ptr<Vibrato> old_vibrato, std::shared_ptr<Vibrato> new_vibrato,
                                       QUndoCommand* parent)
    : QvUndoCmd(parent, true, false),
      note_(std::move(note)),
      old_vibrato_(std::move(old_vibrato)),
      new_vibrato_(std::move(new_vibrato)),
      scene_(scene) {
    setText(QCoreApplication::translate("quorvel::VibratoEditCommand", "编辑颤音"));
}

void VibratoEditCommand::redo() { Apply(new_vibrato_); }

void VibratoEditCommand::undo() { Apply(old_vibrato_); }

void VibratoEditCommand::Apply(const std::shared_ptr<Vibrato>& values) {
    if (note_ != nullptr && note_->vibrato() != nullptr) {
        note_->vibrato()->CopyFrom(values);
    }
    if (scene_ != nullptr) {
        scene_->update();
    }
}

}  // namespace quorvel
