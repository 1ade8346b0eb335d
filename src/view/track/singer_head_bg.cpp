#include "view/track/singer_head_bg.h"

#include <QPainter>

#include "view/track/image_utils.h"

namespace quorvel {

// It paints every pixel, the column's colour first, so a level meter's repaint
// above it never repaints the rows beneath.
SingerHeadBg::SingerHeadBg(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void SingerHeadBg::SetSelected(bool selected) {
    look_.selected = selected;
    update();
}

void SingerHeadBg::SetRecording(bool recording) {
    look_.recording = recording;
    update();
}

void SingerHeadBg::SetRapTrack(bool rap) {
    rap_ = rap;
    update();
}

void SingerHeadBg::SetHovered(bool hovered) {
    look_.hovered = hovered;
    update();
}

void SingerHeadBg::SetColor(const QString& colour) {
    look_.colour = colour;
    update();
}

void SingerHeadBg::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QLatin1String(kColumnColour)));
    look_.Paint(painter, rect());
    if (rap_) {
        painter.drawPixmap(QRect(100, 0, 115, height()), ImageUtils::GetIconPixmap(QStringLiteral(":/img/track/rap_tag")));
    }
}

}  // namespace quorvel
