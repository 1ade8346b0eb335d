#pragma once

#include <QList>
#include <QPointF>

#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

class AnchorLineInterface;

// One gesture on the pitch editor's anchor line. It holds the points before and
// after and writes them back into the tool's line; the pitch curve is left to a
// curve command beside it.
class AnchorCommand : public QvUndoCmd {
public:
    AnchorCommand(AnchorLineInterface* line, QList<QPointF> old_points, QList<QPointF> new_points,
                  QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    QList<QPointF> old_points_;
    QList<QPointF> new_points_;
    AnchorLineInterface* line_;
};

}  // namespace quorvel
