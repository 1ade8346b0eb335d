/*
 * Draws a turning ring segment, advanced by a timer that runs only between the show and hide
 * events. Each tick changes the angle and requests a repaint.
 */
#include "view/common/qv_loading1.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

QvLoading1::QvLoading1(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, &QvLoading1::refresh);
}

void QvLoading1::refresh() {
    ++angle_;
    if (angle_ >= 360) {
        angle_ = 0;
    }
    update();
}

void QvLoading1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void QvLoading1::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void QvLoading1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.translate(width() / 2, height() / 2);
    // The drawing uses a 200-unit square fitted to the shorter side: in a 50 px widget the scale
    // is 0.25 and the outer radius of 40 becomes 10 px.
    const qreal scale = std::min(width(), height()) / 200.0;
    painter.scale(scale, scale);

    QConicalGradient gradient(0, 0, 0);
    gradient.setColorAt(0, QColor(QStringLiteral("#C4C4C4")));
    gradient.setColorAt(1, QColor(QStringLiteral("#FFFFFFFF")));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);

    QPainterPath arc;
    arc.moveTo(0, 0);
    // Starting at the centre makes this a pie slice; taking out the hole leaves a band from radius
    // 30 to 40.
    arc.arcTo(QRectF(-40, -40, 80, 80), 0, 270);
    QPainterPath hole;
    hole.addEllipse(QRectF(-30, -30, 60, 60));

    // Rotating the painter turns the gradient along with the shape.
    painter.rotate(angle_);
    painter.drawPath(arc.subtracted(hole));
}

}  // namespace quorvel
