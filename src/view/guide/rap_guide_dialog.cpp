/*
 * Paints one numbered card of the rap guide and reports its buttons together with a page number.
 * Skipping sends CloseGuide with the card's own page, while Confirm sends NextGuide with the
 * following one. The card does not stop at the last page: confirming page 5 sends 6, and whoever
 * listens must treat that as the end.
 */
#include "view/guide/rap_guide_dialog.h"

#include <QMouseEvent>
#include <QPainter>

#include "view/guide/guide_card.h"

namespace quorvel {

RapGuideDialog::RapGuideDialog(const QString& title, const QString& body, int pointer_direction, QWidget* parent,
                               int page, int pointer_position)
    : QDialog(parent),
      title_(title),
      body_(body),
      pointer_direction_(pointer_direction),
      page_(page),
      pointer_position_(pointer_position) {
    guide_card::SetUpWindow(this, QSize(guide_card::kWidth, guide_card::kHeight));
}

QString RapGuideDialog::PageCounter() const { return QStringLiteral("%1 / %2").arg(page_).arg(kPages); }

void RapGuideDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    guide_card::PaintCardBody(painter, pointer_direction_, pointer_position_);
    guide_card::PaintTitleAndBody(painter, title_, body_);
    painter.setPen(QColor(0xFF, 0x3A, 0x3A));
    painter.setFont(guide_card::PixelFont(12));
    painter.drawText(QPoint(30, 160), PageCounter());
    // Pages 1 to 4 offer skip and next; page 5 has only the one button that finishes.
    if (page_ == kPages) {
        guide_card::PaintNextOnly(painter, QStringLiteral("开始创作"), 12);
    } else {
        guide_card::PaintSkipAndNext(painter);
    }
}

void RapGuideDialog::mousePressEvent(QMouseEvent* event) {
    guide_card::DispatchPress(
        event->position().toPoint(), [this] { emit CloseGuide(page_); }, [this] { Confirm(); });
}

}  // namespace quorvel
