/*
 * Stacks the four lane strips and keeps the widget as high as the track view's top offset. That
 * offset on the y axis is the single source of the height: opening, closing and toggling a lane
 * all change it through SetTopOffset, whose signal comes back to resize this widget. Which lanes
 * are shown lives in the preferences, so a setting is written before the signal that makes others
 * read it.
 */
#include "view/track/control_area.h"

#include <QAction>
#include <QCursor>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/qv_menu.h"
#include "view/graphics/track_scale_y_axis.h"
#include "view/track/beat_area.h"
#include "view/track/control_area_height.h"
#include "view/track/lane_strip.h"
#include "view/track/mark_area.h"
#include "view/track/tempo_area.h"
#include "view/track/tone_area.h"
#include "view/track/track_state.h"

namespace quorvel {

namespace {

constexpr int kMenuWidth = 85;
// The position in this array is the lane number used by the strips, the menu and ToggleLane, so
// the orders must stay the same.
const char* const kLaneKeys[] = {"preferences_mark_track", "preferences_tempo_track", "preferences_beat_track",
                                 "preferences_tone_track"};

// One flag per lane, in lane order; a lane without a stored setting counts as shown.
QList<bool> ShownLanes() {
    QList<bool> shown;
    for (const char* key : kLaneKeys) {
        shown << Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", key, true);
    }
    return shown;
}

}  // namespace

ControlArea::ControlArea(TrackState* state, QWidget* parent)
    : QWidget(parent), state_(state), y_axis_(state->y_axis()), column_(new QVBoxLayout(this)) {
    // One sheet for the four buttons: a sheet of each button's own loaded the
    // picture four times for every work opened. Set before the strips exist,
    // it styles each of them once.
    setStyleSheet(QLatin1String(LaneStrip::kAddButtonSheet));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Connected before the constructor ends with SetTopOffset, so that this first signal already
    // sets the initial height.
    connect(y_axis_, &TrackScaleYAxis::TrackHeightChanged, this,
            [this] { setFixedHeight(static_cast<int>(y_axis_->offset_y())); });
    connect(state_, &TrackState::SnOpenControlArea, this, [this](bool open) {
        // Either way the animation passes through heights that show the strips.
        EnsureStrips();
        // The forced height ignores whether the area is stored as open, so it also gives the right
        // start for a closing animation. With four lanes shown the area runs between 0 and 4 * 32
        // + 2 = 130.
        AnimateHeight(open ? 0 : ControlAreaHeight(true), open ? ControlAreaHeight(true) : 0);
    });
    const bool open = Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", "preferences_control_area",
                                                                            false);
    if (open) {
        EnsureStrips();
    }
    SetTopOffset(open ? ControlAreaHeight(true) : 0);
}

void ControlArea::EnsureStrips() {
    // Building a second set would stack eight strips, so a filled list ends the call.
    if (!strips_.isEmpty()) {
        return;
    }
    // The order here is the lane order, and strip() indexes this list directly.
    strips_ = {new MarkArea(state_, this), new TempoArea(state_, this), new BeatArea(state_, this),
               new ToneArea(state_, this)};
    for (LaneStrip* strip : strips_) {
        column_->addWidget(strip);
    }
}

LaneStrip* ControlArea::strip(int lane) {
    EnsureStrips();
    return strips_[lane];
}

QSize ControlArea::sizeHint() const { return QSize(width(), 128); }

void ControlArea::SetTopOffset(int height) {
    // The offset is stored first because the listeners read it from the axis when the signal
    // arrives.
    y_axis_->set_offset_y(static_cast<float>(height));
    emit y_axis_->TrackHeightChanged();
}

void ControlArea::AnimateHeight(int from, int to) {
    // The property name is empty, so the animation writes no property by itself; each step takes
    // effect through valueChanged, which moves the offset and with it the widget's height.
    auto* animation = new QPropertyAnimation(this, QByteArray(), this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(kAnimationMs);
    animation->setEasingCurve(QEasingCurve::InCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { SetTopOffset(value.toInt()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ControlArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        ShowLaneMenu();
    }
    QWidget::mouseReleaseEvent(event);
}

void ControlArea::ShowLaneMenu() {
    const QList<bool> shown = ShownLanes();
    auto* menu = new QvMenu(this, kCheckMenuStyle);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFixedWidth(kMenuWidth);
    const QString texts[] = {tr("标记"), tr(" 曲速"), tr(" 拍号"), tr(" 调号")};
    for (int lane = 0; lane < 4; ++lane) {
        QAction* action = menu->addAction(texts[lane]);
        action->setCheckable(true);
        action->setChecked(shown[lane]);
        // The handler keeps the flags as they were when the menu was built, so ToggleLane decides
        // from the state the user saw.
        connect(action, &QAction::triggered, this, [this, lane, shown] { ToggleLane(lane, shown); });
    }
    menu->popup(QCursor::pos());
}

void ControlArea::ToggleLane(int lane, const QList<bool>& shown) {
    const bool own = shown[lane];
    // Hiding the last shown lane emits the area button's signal instead of storing the change. The
    // lane's setting stays true, so the area does not come back empty when it is opened again.
    if (own && shown.count(true) == 1) {
        emit state_->SnClickControlAreaButton();
        return;
    }
    // Must precede SnControlAreaTypeChanged below, on which the lane operators read the settings
    // again to lay out their bands.
    Singleton<ModelProvider>::Instance()->SetSetting("preferences", kLaneKeys[lane], !own);
    strip(lane)->AnimateOpen(!own);
    const int height = static_cast<int>(y_axis_->offset_y());
    emit state_->SnControlAreaTypeChanged();
    // One lane height up or down from the present offset: with two lanes open at 66, hiding one
    // ends at 34 and showing another at 98.
    AnimateHeight(height, own ? height - kControlLaneHeight : height + kControlLaneHeight);
}

}  // namespace quorvel
