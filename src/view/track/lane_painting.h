#pragma once

#include <QString>

class QFont;
class QPainter;

namespace quorvel {

// The position bubble under a lane while an entry is dragged: a rounded box
// pointing up at the band at scene x, holding `text` in `font`.
void PaintDragBubble(QPainter* painter, double x, int band_bottom, const QString& text, const QFont& font);

}  // namespace quorvel
