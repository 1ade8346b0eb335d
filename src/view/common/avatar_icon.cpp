#include "view/common/avatar_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

AvatarIcon::AvatarIcon(QWidget* parent) : QLabel(parent) {}

void AvatarIcon::set_border_width(int width) {
    border_width_ = width;
    update();
}

void AvatarIcon::set_border_color(const QColor& color) {
    border_color_ = color;
    update();
}

void AvatarIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect inner = rect().adjusted(border_width_, border_width_, -border_width_, -border_width_);
    QPainterPath circle;
    circle.addEllipse(inner);
    painter.save();
    painter.setClipPath(circle);
    const QPixmap picture = pixmap();
    if (!picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(inner, picture);
    }
    painter.restore();
    painter.setPen(QPen(border_color_, border_width_));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(inner);
}

}  // namespace quorvel
