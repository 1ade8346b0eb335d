/*
 * Shows a ring of dots and animates it by passing the dot sizes around fixed positions. Start
 * places and shows the dialog and starts both timers; each animation step calls Rotate, which
 * shifts the sizes and asks for a repaint. Finish, the time-out and Escape all end in reject(),
 * where finishing_ separates the program's own close from a cancel.
 */
#include "view/common/qv_loading.h"

#include <QPainter>
#include <QTimer>

#include "util/singleton.h"
#include "view/util/screen_util.h"

namespace quorvel {

QvLoading::QvLoading() {
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(150, 150);
    setModal(true);
    dot_colors_.fill(QColor(255, 255, 255, 255));

    const int half_w = width() / 2;
    const int half_h = height() / 2;
    const int r = ring_radius_;
    // Two thirds of the radius stands in for the diagonal: 30 gives 20, so with the offset of 5
    // the left dot is at (40, 70) and the next at (50, 50).
    const int c = (2 * r) / 3;
    const int d = dot_offset_;
    // Clockwise from the left.
    dot_centers_ = {{QPoint(half_w - r - d, half_h - d), QPoint(half_w - c - d, half_h - c - d),
                     QPoint(half_w - d, half_h - r - d), QPoint(half_w + c - d, half_h - c - d),
                     QPoint(half_w + r - d, half_h - d), QPoint(half_w + c - d, half_h + c - d),
                     QPoint(half_w - d, half_h + r - d), QPoint(half_w - c - d, half_h + c - d)}};

    animation_timer_ = new QTimer(this);
    animation_timer_->setObjectName(QStringLiteral("animation_timer"));
    timeout_timer_ = new QTimer(this);
    timeout_timer_->setObjectName(QStringLiteral("timeout_timer"));
    timeout_timer_->setSingleShot(true);
    connect(animation_timer_, &QTimer::timeout, this, &QvLoading::Rotate);
    connect(timeout_timer_, &QTimer::timeout, this, &QvLoading::Finish);
}

void QvLoading::Start() {
    if (isVisible()) {
        return;
    }
    // Moved before it is shown, so it does not appear elsewhere first. The fixed size makes
    // width() and height() valid already.
    move(Singleton<ScreenUtil>::Instance()->CenterPos(width(), height()));
    show();
    timeout_timer_->start(kTimeoutMs);
    animation_timer_->start(kStepMs);
}

bool QvLoading::Finish() {
    timeout_timer_->stop();
    animation_timer_->stop();
    if (!isVisible()) {
        return false;
    }
    // A dialog's close goes through reject(): this one is no cancel.
    finishing_ = true;
    // close() reaches reject() before it returns, so the flag needs to be set only around this
    // call.
    const bool closed = close();
    finishing_ = false;
    return closed;
}

void QvLoading::reject() {
    // Read before QDialog::reject() hides the dialog, after which isVisible() would be false. The
    // signal goes out last, so receivers find the ring closed and its timers stopped.
    const bool cancelled = !finishing_ && isVisible();
    timeout_timer_->stop();
    animation_timer_->stop();
    QDialog::reject();
    if (cancelled) {
        emit SnCancelled();
    }
}

void QvLoading::Rotate() {
    const QColor last_color = dot_colors_[kDotCount - 1];
    const int last_radius = dot_radii_[kDotCount - 1];
    // Runs from the end down, so each value is copied before it is overwritten. Radii 1, 2 ... 8
    // become 8, 1 ... 7: the largest dot moves on one place, and eight steps of 100 ms make a
    // turn.
    for (int i = kDotCount - 1; i > 0; --i) {
        dot_colors_[i] = dot_colors_[i - 1];
        dot_radii_[i] = dot_radii_[i - 1];
    }
    dot_colors_[0] = last_color;
    dot_radii_[0] = last_radius;
    update();
}

void QvLoading::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 100));
    painter.drawRoundedRect(rect(), 5, 5);
    // Comes after the backdrop, so only the dots shift: the left one moves from x 40 to 47.
    painter.translate(7, 0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < kDotCount; ++i) {
        painter.setPen(QPen(dot_colors_[i], 1));
        painter.setBrush(dot_colors_[i]);
        painter.drawEllipse(dot_centers_[i], dot_radii_[i], dot_radii_[i]);
    }
}

}  // namespace quorvel
