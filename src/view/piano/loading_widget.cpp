#include "view/piano/loading_widget.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quorvel {

LoadingWidget::LoadingWidget(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    timer_->setInterval(kFrameMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kDotCount;
        update();
    });
}

void LoadingWidget::Start() {
    frame_ = 0;
    running_ = true;
    timer_->start();
    update();
}

void LoadingWidget::Stop() {
    running_ = false;
    timer_->stop();
    update();
}

void LoadingWidget::paintEvent(QPaintEvent*) {
    if (!running_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const double radius = std::min(width(), height()) * 0.35;
    const QPointF centre(width() * 0.5, height() * 0.5);
    for (int i = 0; i < kDotCount; ++i) {
        const double angle = 2 * M_PI * i / kDotCount;
        const int age = (frame_ - i + kDotCount) % kDotCount;
        painter.setOpacity(1.0 - age / static_cast<double>(kDotCount));
        painter.setBrush(QColor("#E9E9E9"));
        painter.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * radius, 1.6, 1.6);
    }
}

}  // namespace quorvel
