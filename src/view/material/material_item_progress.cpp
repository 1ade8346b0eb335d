/*
 * Paints the preview bar and turns the mouse's x into a seek fraction. A seek only emits
 * PosChanged and leaves the ratio alone; the red part moves when SetRatio is called with the new
 * position.
 */
#include "view/material/material_item_progress.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

MaterialItemProgress::MaterialItemProgress(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

void MaterialItemProgress::SetPlaying(bool playing) {
    playing_ = playing;
    update();
}

void MaterialItemProgress::SetRatio(float ratio) {
    ratio_ = ratio;
    update();
}

void MaterialItemProgress::paintEvent(QPaintEvent*) {
    if (!playing_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Three pixels stay free above and below, so the fixed height of 9 leaves a bar 3 thick.
    const int thickness = height() - 6;
    painter.setBrush(QColor(QStringLiteral("#2D2E32")));
    painter.drawRoundedRect(QRect(0, 3, width(), thickness), 2, 2);
    painter.setBrush(QColor(QStringLiteral("#FF3A3A")));
    painter.drawRoundedRect(QRect(0, 3, static_cast<int>(static_cast<float>(width()) * ratio_), thickness), 2, 2);
}

void MaterialItemProgress::mousePressEvent(QMouseEvent* event) {
    // Kept here, so the moves that follow seek too; the row hears of the press
    // through its filter.
    event->accept();
    Seek(event);
}

void MaterialItemProgress::mouseMoveEvent(QMouseEvent* event) {
    // With mouse tracking on, moves arrive without a button held; those must not seek.
    if (event->buttons() != Qt::NoButton) {
        Seek(event);
    }
}

void MaterialItemProgress::Seek(QMouseEvent* event) {
    // A press at x 50 on a bar 200 wide asks for 0.25.
    emit PosChanged(static_cast<float>(event->position().x() / width()));
}

}  // namespace quorvel
