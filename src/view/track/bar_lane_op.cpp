/*
 * Maps ticks to bar indices and back through the work, so the list lane's targets are bars.
 */
#include "view/track/bar_lane_op.h"

#include "works/bean/work.h"

namespace quorvel {

int BarLaneOp::TargetOf(const Work& work, int tick) const { return work.TickToBar(tick); }

int BarLaneOp::TargetTick(const Work& work, int target) const { return work.BarToTick(target); }

int BarLaneOp::PlayheadBar(const Work& work) const { return work.TickToBar(PlayheadTick()); }

}  // namespace quorvel
