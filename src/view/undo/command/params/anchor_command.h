#pragma once

#include "view/piano/params/anchor_curve.h"
#include "view/undo/qv_undo_cmd.h"

class QGraphicsScene;

namespace quorvel {

class AnchorLayer;

// One gesture on the pitch editor's anchor line. It holds deep copies of the
// line before and after and writes them back into the layer's live line; the
// pitch curve is left to a curve command beside it.
class AnchorCommand : public QvUndoCmd {
public:
    AnchorCommand(QGraphicsScene* scene, const AnchorCurve& old_line, AnchorLayer* layer, const AnchorCurve& new_line,
                  QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    void Apply(const AnchorCurve& line);

    AnchorCurve old_line_;
    AnchorCurve new_line_;
    AnchorLayer* layer_;
    QGraphicsScene* scene_;
};

}  // namespace quorvel
