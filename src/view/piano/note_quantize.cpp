/*
 * Finds the nearest grid line for a tick, and builds the one command that carries curve ranges
 * along with moved notes.
 */
#include "view/piano/note_quantize.h"

#include <algorithm>

#include "view/undo/command/params/segment_command.h"
#include "works/bean/curve_container.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {

int QuantizedTick(const Work& work, int tick) {
    const int step = work.GridTicks(work.GetBeatAtTick(tick));
    const int bar_start = work.BarToTick(work.TickToBar(tick));
    const int rem = (tick - bar_start) % step;
    if (rem == 0) {
        return tick;
    }
    // With a bar start of 1920 and a step of 120, tick 1990 has remainder 70, nearer to the next
    // line, and becomes 2040; tick 1980 is a tie and goes down to 1920.
    const int down = tick - rem;
    return std::abs(rem) <= std::abs(rem - step) ? down : down + step;
}

void AddCurveMoves(const std::shared_ptr<SingPattern>& pattern, const QList<CurveMove>& moves, QUndoCommand* parent) {
    if (pattern == nullptr || pattern->curves() == nullptr) {
        return;
    }
    const int size = pattern->curves()->size();
    // The inverted start values make a list without a real move end in low >= high, so no command
    // is created.
    int low = size;
    int high = 0;
    for (const CurveMove& move : moves) {
        if (move.length <= 0 || move.from == move.to) {
            continue;
        }
        low = std::min({low, move.from, move.to});
        high = std::max({high, move.from + move.length, move.to + move.length});
    }
    low = std::max(low, 0);
    high = std::min(high, size);
    if (low >= high) {
        return;
    }
    const std::shared_ptr<CurveContainer> before = pattern->curves()->Slice(low, high - low);
    auto after = std::make_shared<CurveContainer>(before);
    const CurveContainer cleared(high - low);
    for (const CurveMove& move : moves) {
        if (move.length > 0 && move.from != move.to) {
            after->Paste(cleared.Slice(0, move.length), move.from - low);
        }
    }
    for (const CurveMove& move : moves) {
        // A source that begins past the end of the cut has no curve to carry.
        if (move.length > 0 && move.from != move.to && move.from - low < before->size()) {
            after->Paste(before->Slice(move.from - low, move.length), move.to - low);
        }
    }
    // Not leaked: the parent command takes ownership.
    new SegmentCommand(pattern, before, after, low, parent);
}

}  // namespace quorvel
