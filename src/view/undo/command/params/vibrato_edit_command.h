#pragma once

#include <memory>

#include "view/undo/command/qv_undo_cmd.h"

class QGraphicsScene;

namespace quorvel {

class Note;
class Vibrato;

// The vibrato of one note. The command keeps detached copies and copies their
// values into the note's own vibrato, which the note never gives up.
class VibratoEditCommand : public QvUndoCmd {
public:
    VibratoEditCommand(QGraphicsScene* scene, std::shared_ptr<Note> note, std::shared_ptr<Vibrato> old_vibrato,
                       std::shared_ptr<Vibrato> new_vibrato, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    void Apply(const std::shared_ptr<Vibrato>& values);

    std::shared_ptr<Note> note_;
    std::shared_ptr<Vibrato> old_vibrato_;
    std::shared_ptr<Vibrato> new_vibrato_;
    QGraphicsScene* scene_;
};

}  // namespace quorvel
