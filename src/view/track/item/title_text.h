#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace quorvel {

// Draws a pattern's name in the 9 pt title font, left-aligned and vertically
// centred in `rect`, clipped to it where it does not fit: the pixels
// `painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text)` draws, from
// a layout kept per name. Hundreds of pictures a zoom show the same few names,
// and shaping one anew costs more than drawing its glyphs. Any thread: each
// keeps layouts of its own, the fonts they hold being its own.
void DrawTitleText(QPainter* painter, const QRectF& rect, const QString& text);

}  // namespace quorvel
