/*
 * Draws the round button that stands for the background jobs and opens their list. AddTask passes
 * jobs to the TaskLayout, whose TaskUiChanged signal comes back to show or hide the button and to
 * run or stop the animation. The animation only moves start_angle_ and asks for a repaint;
 * paintEvent does the drawing.
 */
#include "view/task/task_loading.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QVariantAnimation>

#include "view/task/task_layout.h"

namespace quorvel {

TaskLoading::TaskLoading(QWidget* parent)
    : QWidget(parent), animation_(new QVariantAnimation(this)), layout_(new TaskLayout(parent)) {
    setFixedSize(48, 48);
    hide();  // until the first job
    layout_->hide();
    animation_->setStartValue(0);
    // Qt counts angles counter-clockwise, so running down to -360 turns the arc clockwise, one
    // turn in 800 ms.
    animation_->setEndValue(-360);
    animation_->setDuration(800);
    // -1 repeats until stop() is called.
    animation_->setLoopCount(-1);
    animation_->setEasingCurve(QEasingCurve::OutSine);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        start_angle_ = value.toInt();
        update();
    });
    connect(layout_, &TaskLayout::TaskUiChanged, this, &TaskLoading::OnTaskUiChanged);
}

TaskLoading::~TaskLoading() = default;

void TaskLoading::AddTask(const std::shared_ptr<TaskModel>& task) { layout_->AddTask(task); }

QSize TaskLoading::sizeHint() const { return QSize(48, 48); }

bool TaskLoading::spinning() const { return animation_->state() == QAbstractAnimation::Running; }

void TaskLoading::OnTaskUiChanged(bool is_show, bool is_anim) {
    // With no rows left the popup is closed too, as it would otherwise stay open and empty.
    if (!is_show) {
        layout_->hide();
        hide();
        animation_->stop();
        return;
    }
    show();
    if (is_anim) {
        if (!spinning()) {
            animation_->start();
        }
    } else {
        // The button stays, with the arc resting at its last angle, while failed rows wait for a
        // retry.
        animation_->stop();
    }
}

void TaskLoading::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    const QPoint centre(w / 2, h / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QStringLiteral("#24282C")));
    painter.drawEllipse(centre, w / 2, w / 2);
    painter.setPen(QPen(QColor(QStringLiteral("#35383D")), 6));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 14, 14);

    // Puts the arc on the ring drawn above: at 48 pixels the square starts at 7 with side 34, and
    // the inset of 3 leaves 10 and 28, a circle of radius 14 around the same centre.
    const QRectF square = QRectF((w - 34) / 2, (h - 34) / 2, 34, 34).adjusted(3, 3, -3, -3);
    QPainterPath arc;
    arc.arcMoveTo(square, start_angle_);
    arc.arcTo(square, start_angle_, 90);
    QPainterPathStroker stroker;
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.setOpacity(hovered_ ? 1.0 : 0.6);
    painter.setPen(QPen(Qt::white, 5));
    painter.drawPath(stroker.createStroke(arc));
}

void TaskLoading::mouseReleaseEvent(QMouseEvent* event) {
    layout_->setVisible(!layout_->isVisible());
    const QPoint pointer = event->globalPosition().toPoint();
    // Places the popup's bottom right corner at the pointer, so it opens up and to the left.
    layout_->move(pointer.x() - layout_->width(), pointer.y() - layout_->height());
}

void TaskLoading::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void TaskLoading::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

}  // namespace quorvel
