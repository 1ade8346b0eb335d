/*
 * Shows a small painted card as a window of its own, with a title and an optional shortcut side by
 * side. A caller places it with PlaceUnder, then calls ShowTip, which starts the timer that ends
 * in HideTip; a click on the card hides it too. Opacity changes go through SetOpacity, whose
 * signal drives the graphics effect and a repaint. It has no parent, so whoever creates it must
 * delete it.
 */
#include "view/common/qv_tool_tip.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace quorvel {

QvToolTip::QvToolTip(const QString& title, const QString& shortcut) {
    setWindowFlags(windowFlags() | Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);

    title_label_ = new QLabel(this);
    shortcut_label_ = new QLabel(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    layout->addWidget(title_label_);
    layout->addWidget(shortcut_label_);

    opacity_effect_ = new QGraphicsOpacityEffect(this);
    opacity_effect_->setOpacity(1.0);
    setGraphicsEffect(opacity_effect_);
    connect(this, &QvToolTip::opacityChanged, opacity_effect_, &QGraphicsOpacityEffect::setOpacity);
    connect(this, &QvToolTip::opacityChanged, this, qOverload<>(&QWidget::update));

    // The easing bends the progress before the key values are looked up. OutSine reaches 0.8333 at
    // about 63% of the time, so the opacity stays 0 for roughly 1.13 s of the 1.8 s and then rises
    // to 1.
    opacity_animation_ = new QPropertyAnimation(this, "opacity", this);
    opacity_animation_->setDuration(1800);
    opacity_animation_->setEasingCurve(QEasingCurve::OutSine);
    opacity_animation_->setKeyValueAt(0, 0);
    opacity_animation_->setKeyValueAt(0.8333333333333334, 0);
    opacity_animation_->setKeyValueAt(1, 1);

    hide_timer_ = new QTimer(this);
    hide_timer_->setObjectName(QStringLiteral("hide_timer"));
    hide_timer_->setSingleShot(true);
    hide_timer_->setInterval(kHideMs);
    connect(hide_timer_, &QTimer::timeout, this, &QvToolTip::HideTip);

    title_label_->setStyleSheet(QStringLiteral("QLabel { color: #000013; }"));
    shortcut_label_->setStyleSheet(QStringLiteral("QLabel { color: #39363f; }"));
    SetTitle(title);
    SetShortcut(shortcut);
    hide();
}

// An unchanged value emits nothing, so a run of equal animation steps causes no repaints.
void QvToolTip::SetOpacity(double opacity) {
    if (qFuzzyCompare(opacity, opacity_)) {
        return;
    }
    opacity_ = opacity;
    emit opacityChanged(opacity_);
}

void QvToolTip::SetTitle(const QString& title) {
    title_label_->setText(title);
}

void QvToolTip::SetShortcut(const QString& shortcut) {
    shortcut_label_->setText(shortcut);
    // A hidden label takes no room in the layout, nor does the spacing beside it.
    shortcut_label_->setVisible(!shortcut.isEmpty());
}

void QvToolTip::ShowTip() {
    if (isHidden()) {
        if (type_ != Plain) {
            // Set before show(), so the card does not appear at full opacity first.
            SetOpacity(0);
            opacity_animation_->start();
        }
        show();
    }
    hide_timer_->start();
}

// Stops the animation before restoring full opacity, so no later step overwrites it. The hide
// timer may still run: the next ShowTip restarts it, and a timeout while hidden changes nothing.
void QvToolTip::HideTip() {
    hide();
    opacity_animation_->stop();
    SetOpacity(1);
}

// The card's top left goes to the bottom left of a rectangle of its own size, laid 4 below the
// target's top. For a target at (100, 200) sized 80x20 and a 60x24 card, that rectangle starts at
// (110, 204) and the card lands at (110, 227).
void QvToolTip::PlaceUnder(const QRect& target) {
    adjustSize();
    QRect bubble = rect();
    bubble.moveCenter(target.center());
    bubble.moveTop(target.top() + 4);
    move(bubble.bottomLeft());
}

void QvToolTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    painter.setBrush(QColor(QStringLiteral("#FFD4A9")));
    painter.drawRoundedRect(rect(), 2, 2);
}

void QvToolTip::mousePressEvent(QMouseEvent*) {
    HideTip();
}

}  // namespace quorvel
