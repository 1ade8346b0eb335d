/*
 * Draws one step card and reports its buttons as signals that carry the step. The step picks the
 * layout, so set_step belongs before the card is shown: step 5 adds the replay hint, step 6 has
 * its own text layout, and both replace the button pair with a single one.
 */
#include "view/guide/guide_dialog.h"

#include <QMouseEvent>
#include <QPainter>

#include "view/guide/guide_card.h"

namespace quorvel {

namespace {
constexpr int kGuideLastCardStep = 5;
constexpr int kGuideFinalStep = 6;
}  // namespace

GuideDialog::GuideDialog(const QString& title, const QString& body, int pointer_direction, QWidget* parent)
    : QDialog(parent), title_(title), body_(body), pointer_direction_(pointer_direction) {
    guide_card::SetUpWindow(this, QSize(guide_card::kWidth, guide_card::kHeight));
}

QString GuideDialog::ReplayHint() { return QStringLiteral("可点击菜单中「功能介绍」反复观看"); }

void GuideDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    guide_card::PaintCardBody(painter, pointer_direction_);
    if (step_ == kGuideFinalStep) {
        // The last card's title holds a line break.
        painter.setPen(Qt::black);
        painter.setFont(guide_card::PixelFont(20, true));
        // Drawn into a rectangle because text drawn at a point stays on one line and would ignore
        // the break.
        painter.drawText(guide_card::Corners(20, 30, 329, 109), Qt::TextWordWrap, title_);
        painter.setFont(guide_card::PixelFont(12));
        painter.setOpacity(0.8);
        painter.drawText(QPoint(20, 110), body_);
    } else {
        guide_card::PaintTitleAndBody(painter, title_, body_);
    }
    if (step_ == kGuideLastCardStep) {
        // PaintTitleAndBody leaves the opacity at 0.8, which would fade the red hint.
        painter.setOpacity(1.0);
        painter.setPen(QColor(0xFF, 0x3A, 0x3A));
        painter.setFont(guide_card::PixelFont(10));
        painter.drawText(QPoint(20, 150), ReplayHint());
    }
    if (step_ == kGuideLastCardStep || step_ == kGuideFinalStep) {
        guide_card::PaintNextOnly(painter, QStringLiteral("开始创作"), 14);
    } else {
        guide_card::PaintSkipAndNext(painter);
    }
}

void GuideDialog::mousePressEvent(QMouseEvent* event) {
    // A skip press sends the card's own step, a next press the following one: on step 2 these are
    // CloseGuide(2) and NextGuide(3).
    guide_card::DispatchPress(
        event->position().toPoint(), [this] { emit CloseGuide(step_); }, [this] { Confirm(); });
}

}  // namespace quorvel
