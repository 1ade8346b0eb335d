#include "view/common/pan_set_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

#include "view/common/cached_look.h"
#include "view/common/focus_clear_line_edit.h"
#include "view/common/mixer_scale.h"
#include "view/common/widget_value_indicator.h"
#include "view/undo/command/track/mixer_value.h"

namespace quorvel {
namespace {

constexpr int kPanIndicatorOffset = 25;
// 100 px of travel move the pan by 1, half its range.
constexpr double kPixelsPerRange = 200.0;
// Degrees the pointer turns from the top at either end.
constexpr double kSweep = 140.0;

double ClampPan(double pan) {
    return std::isnan(pan) ? 0.0 : std::clamp(pan, -1.0, 1.0);
}

}  // namespace

PanSetWidget::PanSetWidget(QWidget* parent) : QWidget(parent) {
    setFixedSize(22, 22);
}

PanSetWidget::~PanSetWidget() {
    // A focus change while the knob is torn down must not reach it half destroyed.
    DetachMixerEditor(this, editor_);
}

void PanSetWidget::SetValue(float pan) {
    value_ = ClampPan(pan);
    update();
}

QString PanSetWidget::ValueText() const {
    // The side of the pan as shown: a hair left of the centre is the centre.
    const double shown = ShownMixerValue(value_ * 10);
    return (shown < 0 ? QStringLiteral("L ") : QStringLiteral("R ")) + MixerValueText(std::abs(shown));
}

void PanSetWidget::CancelTyping() { CancelMixerEditor(editor_); }

void PanSetWidget::EmitValue(bool is_commit) {
    value_indicator_.SetText(ValueText());
    emit CommitValue(is_commit, value_ * 10, press_value_ * 10);
}

void PanSetWidget::mousePressEvent(QMouseEvent* event) {
    press_value_ = value_;
    press_x_ = event->position().x();
    // The bubble shows the pan it grabs, not what the last drag left in it.
    value_indicator_.Show(ValueText(), event->globalPosition(), kPanIndicatorOffset);
    pressed_ = true;
}

void PanSetWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        return;
    }
    value_ = ClampPan(press_value_ + (event->position().x() - press_x_) / kPixelsPerRange * 2);
    update();
    value_indicator_.MoveTo(event->globalPosition(), kPanIndicatorOffset);
    EmitValue(false);
}

void PanSetWidget::mouseReleaseEvent(QMouseEvent*) {
    // The release that follows a double click ends no gesture.
    if (!pressed_) {
        return;
    }
    EmitValue(true);
    value_indicator_.Hide();
    pressed_ = false;
}

void PanSetWidget::mouseDoubleClickEvent(QMouseEvent*) {
    // Wider than the knob, so that the widest pan, -10.0, shows whole.
    FocusClearLineEdit* editor =
        EnsureMixerEditor(this, editor_, QRect(-6, 2, 34, 18), [this](const QString& text) { OnTypedValue(text); });
    OpenMixerEditor(editor, value_ * 10);
}

void PanSetWidget::OnTypedValue(const QString& text) {
    editor_->hide();
    // The press that began the double click keeps the pan before the edit.
    value_ = static_cast<float>(ClampPan(ReadTypedNumber(text) / 10));
    EmitValue(true);
    update();
}

void PanSetWidget::SetBackdrop(const QColor& backdrop) {
    backdrop_ = backdrop;
    update();
}

void PanSetWidget::paintEvent(QPaintEvent*) {
    PaintCachedLook(this, backdrop_, (LookName(QLatin1String("pan")) << value_).text(),
                    [this](QPainter& painter) { Draw(painter); });
}

void PanSetWidget::Draw(QPainter& painter) const {
    const int w = width();
    const int h = height();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMixerBackground);
    painter.drawEllipse(QRect(2, 2, w - 4, h - 4));

    const QRect ring(1, 1, w - 2, h - 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kMixerGrey, 2));
    painter.drawArc(ring, 310 * 16, 280 * 16);

    // Qt counts angles anticlockwise: a negative span turns right for a positive pan.
    painter.setPen(QPen(QColor(0x9C, 0x9E, 0xA0), 2));
    painter.drawArc(ring, 90 * 16, static_cast<int>(-(value_ * kSweep)) * 16);

    // The pointer turns clockwise from straight up. Measured from up, a centred
    // knob's pointer is exactly upright wherever the knob is drawn: a cosine
    // of 270 degrees is not quite zero, and tilts it in a picture of its own.
    const double turn = qDegreesToRadians(value_ * kSweep);
    const QPointF centre = QRectF(ring).center();
    const double radius = (w - 2) / 2.0;
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(centre, QPointF(centre.x() + std::sin(turn) * radius, centre.y() - std::cos(turn) * radius));
}

}  // namespace quorvel
