#pragma once

#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

// The piano roll's grid division (cells per whole note).
class PianoCellCommand : public QvUndoCmd {
public:
    PianoCellCommand(int old_cells, int new_cells);

    void undo() override;
    void redo() override;

private:
    static void Apply(int cells);

    int old_cells_;
    int new_cells_;
};

}  // namespace quorvel
