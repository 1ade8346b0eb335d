/*
 * Draws a small value read-out in a frameless tooltip window that can lie outside the control it
 * belongs to. ValueIndicatorSlot makes the window on the first Show and reuses it afterwards;
 * until then its SetText, MoveTo and Hide do nothing. Show sets the text and the place before the
 * window becomes visible, so it does not appear with old contents.
 */
#include "view/common/widget_value_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvel {

WidgetValueIndicator::WidgetValueIndicator(QWidget* parent) : QWidget(parent) {
    // Keeps the corners outside paintEvent's rounded rectangle see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::ToolTip);
    setFixedSize(45, 25);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    value_label_ = new QLabel(this);
    value_label_->setAttribute(Qt::WA_TranslucentBackground);
    value_label_->setStyleSheet(QStringLiteral("color: white;font-size:12px;"));
    value_label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(value_label_);
    hide();
}

void WidgetValueIndicator::SetText(const QString& text) {
    value_label_->setText(text);
}

QString WidgetValueIndicator::Text() const {
    return value_label_->text();
}

void WidgetValueIndicator::PlaceAt(const QWidget* control, const QPointF& global_mouse, int offset_y) {
    const QPoint control_left = control->mapToGlobal(QPoint(0, 0));
    const QPoint control_right = control->mapToGlobal(control->rect().bottomRight());
    // Keeps the read-out at the control when the pointer leaves it: for a control from x 100 to
    // 179 and a mouse at 250, x is 179 and the window's left edge 157.
    const qreal x = qBound<qreal>(control_left.x(), global_mouse.x(), control_right.x());
    QRect area = rect();
    area.moveCenter(QPointF(x, global_mouse.y()).toPoint());
    // Overrides the height taken from the mouse, so only x follows the pointer. The rectangle's
    // bottom left then becomes the window's top left: an offset of 20 puts the window's top 20
    // pixels below the control's top.
    area.moveBottom(control_left.y() + offset_y);
    move(area.bottomLeft());
}

void WidgetValueIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(QStringLiteral("#101216")));
    painter.setPen(QPen(QColor(QStringLiteral("#383B3E")), 1));
    painter.drawRoundedRect(rect(), 2, 2);
}

void ValueIndicatorSlot::Show(const QString& text, const QPointF& global_mouse, int offset_y) {
    if (indicator_ == nullptr) {
        // The control is the Qt parent and deletes the window with itself, so the slot must not.
        indicator_ = new WidgetValueIndicator(control_);
    }
    indicator_->SetText(text);
    indicator_->PlaceAt(control_, global_mouse, offset_y);
    indicator_->show();
}

void ValueIndicatorSlot::SetText(const QString& text) {
    if (indicator_ != nullptr) {
        indicator_->SetText(text);
    }
}

void ValueIndicatorSlot::MoveTo(const QPointF& global_mouse, int offset_y) {
    if (indicator_ != nullptr) {
        indicator_->PlaceAt(control_, global_mouse, offset_y);
    }
}

void ValueIndicatorSlot::Hide() {
    if (indicator_ != nullptr) {
        indicator_->hide();
    }
}

}  // namespace quorvel
