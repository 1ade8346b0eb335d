#include "view/common/reverb_set_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "view/common/cached_look.h"
#include "view/common/focus_clear_line_edit.h"
#include "view/common/mixer_scale.h"
#include "view/common/widget_value_indicator.h"

namespace quorvel {
namespace {

constexpr int kReverbIndicatorOffset = 20;
const QColor kReverbFill{0xFF, 0x3A, 0x3A};

// A font's key spells out all its properties: a column of bars painting the
// same font names it once.
const QString& NameOfFont(const QFont& font) {
    static QFont named;
    static QString name = named.key();
    if (!(font == named)) {
        named = font;
        name = font.key();
    }
    return name;
}

}  // namespace

ReverbSetWidget::ReverbSetWidget(QWidget* parent) : QWidget(parent), name_(QStringLiteral("未设置")) {
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

ReverbSetWidget::~ReverbSetWidget() {
    // A focus change while the bar is torn down must not reach it half destroyed.
    DetachMixerEditor(this, editor_);
}

int ReverbSetWidget::PosFromDb(int width, double db) {
    return DecibelScale::ForReverbBar(width).PosFromDb(db);
}

double ReverbSetWidget::DbFromPos(int width, int x) {
    return DecibelScale::ForReverbBar(width).DbFromPos(x);
}

void ReverbSetWidget::SetValue(const QString& name, float level) {
    name_ = name;
    value_ = level;
    update();
}

void ReverbSetWidget::SetReverbOn(bool on) {
    reverb_on_ = on;
    update();
}

void ReverbSetWidget::CancelTyping() {
    click_commit_.Stop();
    CancelMixerEditor(editor_);
}

float ReverbSetWidget::LevelAt(const QMouseEvent* event) const {
    return static_cast<float>(ClampMixerDb(DbFromPos(width(), static_cast<int>(event->position().x()))));
}

void ReverbSetWidget::ShowIndicator(const QString& text, const QPointF& global_mouse) {
    value_indicator_.Show(text, global_mouse, kReverbIndicatorOffset);
}

void ReverbSetWidget::mousePressEvent(QMouseEvent* event) {
    if (!reverb_on_) {
        return;
    }
    click_commit_.Finish();
    pressed_ = true;
    moved_ = false;
    value_before_press_ = value_;
    value_ = LevelAt(event);
    ShowIndicator(MixerValueText(value_), event->globalPosition());
    update();
}

void ReverbSetWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!reverb_on_ || !pressed_) {
        return;
    }
    moved_ = true;
    value_ = LevelAt(event);
    ShowIndicator(event->position().x() < 2 ? QStringLiteral("-∞") : MixerValueText(value_),
                  event->globalPosition());
    update();
    emit ValueChange(value_);
}

void ReverbSetWidget::mouseReleaseEvent(QMouseEvent*) {
    // Only a release that ends this bar's own press commits; the one after a
    // double click does not.
    if (!reverb_on_ || !pressed_) {
        return;
    }
    pressed_ = false;
    value_indicator_.Hide();
    if (!moved_) {
        click_commit_.Start();
        return;
    }
    emit CommitValue(value_);
}

void ReverbSetWidget::Commit() {
    // The owner may have switched the reverb off in the meantime.
    if (reverb_on_) {
        emit CommitValue(value_);
    }
}

void ReverbSetWidget::mouseDoubleClickEvent(QMouseEvent*) {
    if (!reverb_on_) {
        return;
    }
    // The first click of a double click asked for the field, not for its point.
    if (click_commit_.IsWaiting()) {
        click_commit_.Stop();
        value_ = value_before_press_;
        update();
    }
    FocusClearLineEdit* editor =
        EnsureMixerEditor(this, editor_, QRect(0, 0, 40, 12), [this](const QString& text) { OnTypedValue(text); });
    OpenMixerEditor(editor, value_);
}

void ReverbSetWidget::OnTypedValue(const QString& text) {
    editor_->hide();
    // The owner may have switched the reverb off while the editor was open.
    if (!reverb_on_) {
        return;
    }
    value_ = static_cast<float>(ClampMixerDb(ReadTypedNumber(text)));
    emit CommitValue(value_);
    update();
}

void ReverbSetWidget::paintEvent(QPaintEvent*) {
    QFont font;
    font.setPointSize(9);
    const int fill = PosFromDb(width(), value_);
    // The bar fills itself with its background first, so that is its backdrop.
    const QString look = (LookName(QLatin1String("reverb"))
                          << int{reverb_on_} << (reverb_on_ ? fill : 0) << NameOfFont(font) << name_)
                             .text();
    PaintCachedLook(this, kMixerBackground, look, [this, &font, fill](QPainter& painter) {
        painter.fillRect(rect(), kMixerBackground);
        if (reverb_on_) {
            painter.fillRect(QRect(0, 0, fill, height()), kReverbFill);
        }
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(rect().translated(5, 0), Qt::AlignLeft | Qt::AlignVCenter, name_);
    });
}

}  // namespace quorvel
