/*
 * Shows a label's pixmap cut to a circle, with a ring stroked over its edge. The setters store a
 * value and schedule a repaint; paintEvent then takes the cut picture from Face and draws the ring
 * itself.
 */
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
    painter.drawPixmap(0, 0, Face());
    // The pen is centred on this ellipse: at width 2 in a 40x40 label the ellipse is 36x36 and the
    // stroke covers 1 to 3 pixels from the edge, hiding the rim of the cut. Width 0 still gives a
    // line, since QPen then draws one pixel wide.
    const QRect inner = rect().adjusted(border_width_, border_width_, -border_width_, -border_width_);
    painter.setPen(QPen(border_color_, border_width_));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(inner);
}

const QPixmap& AvatarIcon::Face() {
    const QPixmap picture = pixmap();
    const qreal ratio = devicePixelRatioF();
    // The ring's colour is not compared, because the cut picture does not contain the ring.
    if (picture.cacheKey() == face_picture_key_ && size() == face_size_ && border_width_ == face_border_width_ &&
        face_.devicePixelRatio() == ratio) {
        return face_;
    }
    face_picture_key_ = picture.cacheKey();
    face_size_ = size();
    face_border_width_ = border_width_;
    face_ = QPixmap(size() * ratio);
    face_.setDevicePixelRatio(ratio);
    face_.fill(Qt::transparent);
    // Without a picture the transparent face is kept too, so only the ring shows.
    if (picture.isNull()) {
        return face_;
    }
    QPainter painter(&face_);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect inner = rect().adjusted(border_width_, border_width_, -border_width_, -border_width_);
    QPainterPath circle;
    circle.addEllipse(inner);
    painter.setClipPath(circle);
    painter.drawPixmap(inner, picture);
    return face_;
}

}  // namespace quorvel
