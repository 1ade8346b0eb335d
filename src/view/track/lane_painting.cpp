/*
 * Paints the position bubble of a dragged lane entry, saving and restoring the painter's state so
 * that a lane can call it midway through its own painting.
 */
#include "view/track/lane_painting.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPolygonF>

namespace quorvel {

void PaintDragBubble(QPainter* painter, double x, int band_bottom, const QString& text, const QFont& font) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(1.0);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(QStringLiteral("#FFD4A9")));
    const QRectF box(x - 30, band_bottom + 10, 60, 30);
    painter->drawRoundedRect(box, 3, 3);
    // The pointer's base lies on the box's top edge: for band_bottom 100 it narrows from y 110 to
    // 103.
    painter->drawPolygon(
        QPolygonF({QPointF(x - 5, band_bottom + 10), QPointF(x + 5, band_bottom + 10), QPointF(x, band_bottom + 3)}));
    painter->setPen(QColor(0, 0, 19));
    painter->setFont(font);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

}  // namespace quorvel
