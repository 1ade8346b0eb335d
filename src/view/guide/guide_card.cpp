/*
 * Holds the drawing and hit-test pieces that the painted cards share, all in fixed card pixels.
 * The paint functions work on one painter in sequence and leave pen, font and opacity changed, so
 * the order body, text, buttons matters.
 */
#include "view/guide/guide_card.h"

#include <QPainter>
#include <QPolygon>

namespace quorvel {
namespace guide_card {

namespace {

const QColor kNextButtonRed(0xFF, 0x3A, 0x3A);
constexpr int kRadius = 4;

}  // namespace

// At row 150, x 200 is skip, x 250 is next and x 100 is neither.
Area HitTest(const QPoint& point) {
    if (SkipArea().contains(point)) {
        return Area::kSkip;
    }
    return NextArea().contains(point) ? Area::kNext : Area::kNone;
}

// Call it before the card is shown: setWindowFlags hides a visible widget. The translucent
// background leaves the margin around the body and pointer see-through.
void SetUpWindow(QWidget* card, const QSize& size) {
    card->setFixedSize(size);
    card->setAttribute(Qt::WA_TranslucentBackground);
    card->setWindowFlags(card->windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    card->setStyleSheet(QStringLiteral("QDialog {    border: none;    border-radius: 4px;}"));
}

QFont PixelFont(int pixels, bool bold) {
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Uses the painter's current pen and brush. Each triangle's base lies along the body's edge and
// its tip points outwards. Only the top pointer heeds `position`: 40 puts the tip at (50, 0),
// while 0 or less falls back to the tip at (126, 0).
void PaintPointer(QPainter& painter, int direction, int position) {
    QPolygon triangle;
    switch (direction) {
    case 0:
        triangle << QPoint(340, 66) << QPoint(350, 76) << QPoint(340, 86);
        break;
    case 1:
        triangle << QPoint(116, 190) << QPoint(126, 200) << QPoint(136, 190);
        break;
    case 2:
        triangle << QPoint(10, 66) << QPoint(0, 76) << QPoint(10, 86);
        break;
    case 3:
        if (position >= 1) {
            triangle << QPoint(position, 10) << QPoint(position + 10, 0) << QPoint(position + 20, 10);
        } else {
            triangle << QPoint(116, 10) << QPoint(126, 0) << QPoint(136, 10);
        }
        break;
    default:
        return;
    }
    painter.drawPolygon(triangle);
}

void PaintCardBody(QPainter& painter, int direction, int position) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    PaintPointer(painter, direction, position);
    painter.drawRoundedRect(BodyRect(), kRadius, kRadius);
}

void PaintTitleAndBody(QPainter& painter, const QString& title, const QString& body) {
    painter.setPen(Qt::black);
    painter.setFont(PixelFont(20, true));
    painter.drawText(QPoint(20, 50), title);
    painter.setFont(PixelFont(12));
    // Stays in force after the return; PaintSkipAndNext relies on it for the skip button.
    painter.setOpacity(0.8);
    painter.drawText(Corners(20, 70, 329, 149), Qt::TextWordWrap, body);
}

void PaintButton(QPainter& painter, const QRect& area, const QColor& colour, const QString& text, int pixels,
                 const QColor& text_colour, double text_opacity) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(area, kRadius, kRadius);
    // The fill above uses the opacity the caller left, and the text opacity remains set
    // afterwards. A caller wanting a solid fill must therefore reset it to 1.0 first.
    painter.setOpacity(text_opacity);
    painter.setPen(text_colour);
    painter.setFont(PixelFont(pixels));
    painter.drawText(area, Qt::AlignCenter, text);
}

void PaintSkipAndNext(QPainter& painter) {
    // The skip button keeps the opacity the body text left.
    PaintButton(painter, SkipArea(), Qt::white, QStringLiteral("跳过介绍"), 14, Qt::black, painter.opacity());
    painter.setOpacity(1.0);
    PaintButton(painter, NextArea(), kNextButtonRed, QStringLiteral("下一个"), 14, Qt::white, 0.8);
}

void PaintNextOnly(QPainter& painter, const QString& text, int pixels) {
    painter.setOpacity(1.0);
    PaintButton(painter, NextArea(), kNextButtonRed, text, pixels, Qt::white, 0.8);
}

}  // namespace guide_card
}  // namespace quorvel
