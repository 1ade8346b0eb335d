#pragma once

#include "view/track/list_lane_op.h"

namespace quorvel {

// A lane whose entries sit at bar indices (time signatures, keys): drags and
// inserts land on whole bars.
class BarLaneOp : public ListLaneOp {
public:
    using ListLaneOp::ListLaneOp;

protected:
    int TargetOf(const Work& work, int tick) const override;
    int TargetTick(const Work& work, int target) const override;
    int PlayheadBar(const Work& work) const;
};

}  // namespace quorvel
