/*
 * Writes the old or new cell count into whichever work is being edited when the step runs, since
 * the command remembers no work of its own.
 */
#include "view/undo/command/song/piano_cell_command.h"

#include "view/edit/audio/audio_control.h"
#include "models/works/current_work.h"

namespace quorvel {

PianoCellCommand::PianoCellCommand(int old_cells, int new_cells)
    : QvUndoCmd(nullptr, false, false), old_cells_(old_cells), new_cells_(new_cells) {
    setText(QStringLiteral("编辑分割"));
}

void PianoCellCommand::undo() {
    QUndoCommand::undo();
    Apply(old_cells_);
}

void PianoCellCommand::redo() {
    QUndoCommand::redo();
    Apply(new_cells_);
}

void PianoCellCommand::Apply(int cells) {
    if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
        work->set_piano_cells(cells);
    }
    // The signal goes out even without a work.
    emit Singleton<AudioControl>::Instance()->StateChanged();
}

}  // namespace quorvel
