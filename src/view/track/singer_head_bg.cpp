#include "view/track/singer_head_bg.h"

#include <QPainter>

#include "view/track/image_utils.h"

namespace quorvel {

SingerHeadBg::SingerHeadBg(QWidget* parent) : QWidget(parent) {}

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
    look_.Paint(painter, rect());
    if (rap_) {
        painter.drawPixmap(QRect(100, 0, 115, height()), ImageUtils::GetIconPixmap(QStringLiteral(":/img/track/rap_tag")));
    }
}

}  // namespace quorvel
