/*
 * Paints a label and a turning ring while loading is on, and nothing otherwise; the timer and the
 * flag are switched together, and the frame advances inside the paint itself.
 */
#include "view/piano/loading_widget.h"

#include <QPainter>
#include <QTimer>

namespace quorvel {

namespace {

const QRect kRing(4, 4, 12, 12);
constexpr int kStepSixteenths = -36 * 16;  // clockwise
constexpr int kArcSixteenths = 72 * 16;

QPen RingPen(const QColor& colour) { return QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); }

}  // namespace

LoadingWidget::LoadingWidget(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setFixedSize(90, 20);
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void LoadingWidget::Start() {
    frame_ = 0;
    is_loading_ = true;
    timer_->start(kFrameMs);
}

void LoadingWidget::Stop() {
    is_loading_ = false;
    timer_->stop();
    // Paints at once instead of waiting for the event loop; the flag is already false, so nothing
    // is drawn.
    repaint();
}

void LoadingWidget::paintEvent(QPaintEvent*) {
    if (!is_loading_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor("#B1B3B4"));
    painter.drawText(22, 14, tr("歌声合成中..."));
    painter.setPen(RingPen(QColor("#666666")));
    painter.drawEllipse(kRing);
    painter.setPen(RingPen(QColor("#B1B3B4")));
    // Angles are in sixteenths of a degree: frame 3 starts at 3 * -576 = -1728, which is 108
    // degrees clockwise, and ten frames make a full turn.
    painter.drawArc(kRing, (frame_ % 20) * kStepSixteenths, kArcSixteenths);
    ++frame_;
}

}  // namespace quorvel
