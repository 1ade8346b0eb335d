#pragma once

#include <memory>

#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

class CurveContainer;
class SingPattern;

// All three curves of a pattern over a range, pasted with notes: the note
// commands beside it mark and repaint the pattern, so this one only writes.
class SegmentCommand : public QvUndoCmd {
public:
    SegmentCommand(std::shared_ptr<SingPattern> pattern, std::shared_ptr<CurveContainer> old_segment,
                   std::shared_ptr<CurveContainer> new_segment, int start_index, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

private:
    void Paste(const std::shared_ptr<CurveContainer>& segment);

    std::shared_ptr<SingPattern> pattern_;
    std::shared_ptr<CurveContainer> old_segment_;
    std::shared_ptr<CurveContainer> new_segment_;
    int start_index_;
};

}  // namespace quorvel
