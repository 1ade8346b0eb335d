/*
 * Picks a fill and an opacity from the flags by the same precedence and paints a rectangle with
 * them.
 */
#include "view/track/head_state_look.h"

#include <QPainter>

namespace quorvel {

QColor HeadStateLook::Fill() const {
    if (recording) {
        return QColor(QStringLiteral("#FF3A3A"));
    }
    if (selected) {
        return QColor(colour);
    }
    return QColor(hovered ? QStringLiteral("#3F4244") : QStringLiteral("#25282B"));
}

double HeadStateLook::Opacity() const {
    if (recording) {
        return 0.38;
    }
    // Hovering alone stays opaque; only its fill differs.
    return selected ? 0.3 : 1.0;
}

void HeadStateLook::Paint(QPainter& painter, const QRect& rect) const {
    painter.setPen(Qt::NoPen);
    painter.setOpacity(Opacity());
    painter.fillRect(rect, Fill());
}

}  // namespace quorvel
