/*
 * Paints a speech bubble with a title, a text, a step counter and a painted button, and sends
 * CloseTip when that button is pressed. Presses elsewhere on the bubble do nothing.
 */
#include "view/guide/function_tip_dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "view/guide/guide_card.h"

namespace quorvel {

FunctionTipDialog::FunctionTipDialog(const QString& title, const QString& text, int step, QWidget* parent)
    : QWidget(parent), title_(title), text_(text), step_(step) {
    guide_card::SetUpWindow(this, QSize(kWidth, kHeight));
}

QRect FunctionTipDialog::CloseArea() { return guide_card::Corners(140, 120, 189, 139); }

QString FunctionTipDialog::StepCounter() const { return QStringLiteral("%1/%2").arg(step_).arg(kSteps); }

void FunctionTipDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF8, 0xD8, 0x2E));
    painter.drawRoundedRect(guide_card::Corners(0, 20, 199, 149), 4, 4);
    const int x = PointerX();
    // The triangle stands on the bubble's top edge at row 20. Step 4 has x 10 and its tip at (20,
    // 5); the other steps have x 30 and the tip at (40, 5).
    painter.drawPolygon(QPolygon({QPoint(x, 20), QPoint(x + 10, 5), QPoint(x + 20, 20)}));

    painter.setPen(Qt::black);
    painter.setFont(guide_card::PixelFont(12));
    painter.setOpacity(0.8);
    painter.drawText(guide_card::Corners(10, 60, 189, 139), Qt::TextWordWrap, text_);
    painter.setOpacity(1.0);
    painter.drawText(QPoint(100, 135), StepCounter());
    painter.setFont(guide_card::PixelFont(14, true));
    painter.drawText(QPoint(10, 50), title_);
    // Painted last, because its rows 120 to 139 lie within the text's rectangle.
    guide_card::PaintButton(painter, CloseArea(), Qt::white, QStringLiteral("我知道了"), 10, Qt::black, 1.0);
}

void FunctionTipDialog::mousePressEvent(QMouseEvent* event) {
    if (CloseArea().contains(event->position().toPoint())) {
        Confirm();
    }
}

}  // namespace quorvel
