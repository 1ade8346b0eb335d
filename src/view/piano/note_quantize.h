#pragma once

#include <QList>
#include <memory>

class QUndoCommand;

namespace quorvel {

class SingPattern;
class Work;

// The grid line nearest to a song tick, the earlier one on a tie; the grid is
// counted from the start of each bar, one cell of the time signature in force.
int QuantizedTick(const Work& work, int tick);

// One note's curve range carried from one start to another, in pattern ticks.
struct CurveMove {
    int from = 0;
    int length = 0;
    int to = 0;
};

// Carries the curves of all moves as one segment command: every source is read
// before any is cleared, and every source is cleared before any destination is
// written, so a note moved onto its neighbour's old range keeps its own curve.
void AddCurveMoves(const std::shared_ptr<SingPattern>& pattern, const QList<CurveMove>& moves, QUndoCommand* parent);

}  // namespace quorvel
