#pragma once

#include <QUndoCommand>

namespace quorvel {

// A plain parent of many track changes (a multi-track import): its children's
// engine tracks join or leave the graph in one update, on redo and on undo.
class TrackBatchCmd : public QUndoCommand {
public:
    explicit TrackBatchCmd(QUndoCommand* parent = nullptr) : QUndoCommand(parent) {}

    void redo() override;
    void undo() override;
};

}  // namespace quorvel
