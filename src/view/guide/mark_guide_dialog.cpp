/*
 * Paints one card of the mark guide and turns presses on it into signals, leaving drawing and hit
 * testing to the shared card functions. `is_one_button_` only picks which buttons are painted.
 */
#include "view/guide/mark_guide_dialog.h"

#include <QMouseEvent>
#include <QPainter>

#include "view/guide/guide_card.h"

namespace quorvel {

namespace {
constexpr int kTopPointer = 3;
}  // namespace

MarkGuideDialog::MarkGuideDialog(QWidget* parent, bool is_one_button)
    : QDialog(parent), is_one_button_(is_one_button) {
    guide_card::SetUpWindow(this, QSize(guide_card::kWidth, guide_card::kHeight));
}

void MarkGuideDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    guide_card::PaintCardBody(painter, kTopPointer);
    guide_card::PaintTitleAndBody(painter, title_, body_);
    if (is_one_button_) {
        guide_card::PaintNextOnly(painter, QStringLiteral("完成"), 12);
    } else {
        guide_card::PaintSkipAndNext(painter);
    }
}

void MarkGuideDialog::mousePressEvent(QMouseEvent* event) {
    // The right-hand button goes through Confirm, so a press and Return lead to the same signal.
    guide_card::DispatchPress(
        event->position().toPoint(), [this] { emit SlCloseGuide(); }, [this] { Confirm(); });
}

}  // namespace quorvel
