#pragma once

#include <QList>

class QPainter;

namespace quorvel {

// The per-pixel-column line buffers the pitch overlay and the curve canvases
// paint from: one y per column, a column with no value marked by an entry at or
// below `empty_at`.
namespace column_lines {

// Seven-point moving mean over the first `count` entries: every entry from 3 to
// count - 4 that holds a value becomes the mean of the values among its six
// neighbours and itself, taken before any entry was smoothed. The three entries
// at each end stay.
void Smooth(QList<float>& columns, int count, float empty_at);

// Joins neighbouring columns that both hold a value; isolated ones stay undrawn.
void Draw(QPainter& painter, const QList<float>& columns, int left, int count, float empty_at);

}  // namespace column_lines

}  // namespace quorvel
