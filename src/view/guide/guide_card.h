#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace quorvel {

// A guide card whose right-hand button ("下一个", "开始创作", "完成", "我知道了")
// moves the guide on: Return and Enter press it, on the card or on the overlay
// that holds the keys between cards.
class ReturnConfirmedCard {
public:
    virtual void Confirm() = 0;

protected:
    ~ReturnConfirmedCard() = default;
};

// What the painted guide cards share: their window settings and the pieces of
// the one card look (white body, pointer, title and body text, the button row).
// Rectangles are given by their inclusive corners, as the cards are drawn.
namespace guide_card {

inline QRect Corners(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The left ("跳过介绍") and right ("下一个") areas of the button row; they touch
// at x 229/230.
inline QRect SkipArea() { return Corners(150, 140, 229, 169); }
inline QRect NextArea() { return Corners(230, 140, 309, 169); }
inline QRect BodyRect() { return Corners(10, 10, 339, 189); }
inline constexpr int kWidth = 350;
inline constexpr int kHeight = 200;

enum class Area { kNone, kSkip, kNext };
// The skip area wins where both could claim a point.
Area HitTest(const QPoint& point);

// A press in the skip area runs `on_skip`, one in the next area `on_next`.
template <typename Skip, typename Next>
void DispatchPress(const QPoint& point, Skip on_skip, Next on_next) {
    switch (HitTest(point)) {
    case Area::kSkip:
        on_skip();
        break;
    case Area::kNext:
        on_next();
        break;
    case Area::kNone:
        break;
    }
}

// Fixed size, translucent, frameless and above the other windows.
void SetUpWindow(QWidget* card, const QSize& size);

QFont PixelFont(int pixels, bool bold = false);

// Pointer directions: 0 right edge, 1 bottom, 2 left, 3 top; others draw none.
// A top pointer at `position` >= 1 runs from x = position to position + 20.
void PaintPointer(QPainter& painter, int direction, int position = -1);
// White fill, no outline: the pointer then the rounded body.
void PaintCardBody(QPainter& painter, int direction, int position = -1);
// Black title (bold 20 px, baseline at 20, 50) and body (12 px at opacity 0.8,
// wrapped in 20, 70, 329, 149).
void PaintTitleAndBody(QPainter& painter, const QString& title, const QString& body);
// "跳过介绍" on white at the opacity in force, "下一个" on red.
void PaintSkipAndNext(QPainter& painter);
// Only the red right button with `text` in white.
void PaintNextOnly(QPainter& painter, const QString& text, int pixels);
// A rounded button of `colour` at the painter's opacity with `text` centred in
// `text_colour` at `text_opacity`.
void PaintButton(QPainter& painter, const QRect& area, const QColor& colour, const QString& text, int pixels,
                 const QColor& text_colour, double text_opacity);

}  // namespace guide_card

}  // namespace quorvel
