#include "view/common/volume_set_widget.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/common/cached_look.h"
#include "view/common/focus_clear_line_edit.h"
#include "view/common/mixer_scale.h"
#include "view/common/widget_value_indicator.h"
#include "view/edit/audio/audio_bridge.h"
#include "models/works/current_work.h"
#include "models/works/user_work_center.h"
#include "view/undo/command/track/master_volume_changed_command.h"
#include "view/undo/command/track/mixer_value.h"
#include "view/undo/command/track/track_volume_command.h"
#include "view/undo/command/track_state_interface.h"
#include "works/bean/track.h"

namespace quorvel {
namespace {

const QColor kGrooveLine{0x5B, 0x5D, 0x60};
const QColor kHandleRim{0x25, 0x28, 0x2B};
const QColor kHandleFace{0xE9, 0xE9, 0xE9};
constexpr int kVolumeIndicatorOffset = 20;
constexpr int kHandleHalf = 7;

// The meter's reading of a linear level; silence gives -100 dB, an empty bar.
double LevelDb(float level) {
    return level > 0.00001f ? 20.0 * std::log10(level) : -100.0;
}

}  // namespace

VolumeSetWidget::VolumeSetWidget(TrackStateInterface* owner, std::shared_ptr<Track> track, QWidget* parent)
    : QWidget(parent), owner_(owner), track_(std::move(track)) {
    setFixedHeight(18);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Undo and redo of this track's commands move the handle back.
    if (owner_ != nullptr) {
        connect(owner_, &TrackStateInterface::SnTrackParamsUpdate, this,
                [this](const std::shared_ptr<Track>& changed) {
                    if (changed == track_) {
                        update();
                    }
                });
    }
    old_value_ = ModelValue();
    // The master fader shows the current work's master volume: another work
    // opened is another value, and what was begun on the last one ends there.
    connect(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnCurrentWorkIdChanged, this, [this] {
        if (is_master()) {
            SetTrack(nullptr);
        }
    });
}

VolumeSetWidget::~VolumeSetWidget() {
    // A focus change while the fader is torn down must not reach it half destroyed.
    DetachMixerEditor(this, editor_);
}

void VolumeSetWidget::SetTrack(std::shared_ptr<Track> track) {
    // A field or a gesture begun on the old track must not land on the new one.
    CancelMixerEditor(editor_);
    jump_commit_.Stop();
    track_ = std::move(track);
    editing_ = false;
    pressed_ = false;
    left_level_ = 0.0f;
    right_level_ = 0.0f;
    old_value_ = ModelValue();
    value_indicator_.Hide();
    update();
}

int VolumeSetWidget::PosFromDb(int width, double db) {
    return DecibelScale::ForFader(width).PosFromDb(db);
}

double VolumeSetWidget::DbFromPos(int width, int x) {
    return DecibelScale::ForFader(width).DbFromPos(x);
}

void VolumeSetWidget::SetLevel(float left, float right) {
    // Most messages change no pixel (a silent or steady track); those cost nothing.
    const auto shown = [this](float level) { return PosFromDb(LevelDb(level)); };
    const bool changed = shown(left) != shown(left_level_) || shown(right) != shown(right_level_) ||
                         (std::max(left, right) > 1.0f) != (std::max(left_level_, right_level_) > 1.0f);
    left_level_ = left;
    right_level_ = right;
    if (changed) {
        update();
    }
}

float VolumeSetWidget::ModelValue() const {
    if (track_ != nullptr) {
        return track_->volume();
    }
    const std::shared_ptr<Work> work = CurrentEditedWork();
    return work != nullptr ? work->master().volume() : 0.0f;
}

float VolumeSetWidget::DisplayedValue() const {
    return editing_ ? current_value_ : ModelValue();
}

void VolumeSetWidget::BeginEdit() {
    if (editing_) {
        return;
    }
    editing_ = true;
    SetValue(ModelValue());
}

void VolumeSetWidget::SetValue(float db) {
    AudioBridge* bridge = Singleton<AudioBridge>::Instance();
    if (track_ != nullptr) {
        track_->set_volume(db);
        bridge->ModifyTrackVolume(track_);
        bridge->ModifyTrackReverb(track_);
        bridge->ModifyTrackReverbSwitch(track_);
    } else if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
        work->master().set_volume(db);
        bridge->ModifyMasterVolume();
    }
    current_value_ = db;
}

void VolumeSetWidget::CommitEdit() {
    if (!editing_) {
        return;
    }
    editing_ = false;
    jump_commit_.Stop();
    const float now = ModelValue();
    if (SameShownMixerValue(now, old_value_)) {
        if (now != old_value_) {
            SetValue(old_value_);
        }
        update();
        return;
    }
    QUndoCommand* command = nullptr;
    if (track_ != nullptr) {
        auto* volume = new TrackVolumeCommand(owner_, track_);
        volume->SetOldValues(old_value_);
        volume->SetNewValues(now);
        command = volume;
    } else if (const std::shared_ptr<Work> work = CurrentEditedWork()) {
        auto* master = new MasterVolumeChangedCommand(this);
        master->SetOldValues(old_value_);
        master->SetNewValues(now);
        command = master;
    }
    // Without a work the master fader changed nothing worth a step.
    if (command != nullptr) {
        emit Singleton<UndoModuleService>::Instance()->PushCommand(command);
    }
}

bool VolumeSetWidget::IsSilent() const {
    if (track_ == nullptr) {
        return false;
    }
    const std::shared_ptr<Work> work = CurrentEditedWork();
    return work != nullptr && work->IsTrackSilent(track_);
}

int VolumeSetWidget::HandleCentre() const {
    return std::max(PosFromDb(DisplayedValue()) - kHandleHalf, 6);
}

void VolumeSetWidget::ShowIndicator(const QString& text, const QPointF& global_mouse) {
    value_indicator_.Show(text, global_mouse, kVolumeIndicatorOffset);
}

float VolumeSetWidget::DraggedValue(int x) const {
    // Back where it was pressed, the value is the one it had, not the pixel's.
    if (x == press_x_) {
        return press_value_;
    }
    return static_cast<float>(ClampMixerDb(DbFromPos(press_value_x_ + x - press_x_)));
}

void VolumeSetWidget::mousePressEvent(QMouseEvent* event) {
    jump_commit_.Finish();
    pressed_ = true;
    // A second button during a drag belongs to the same gesture and its start.
    if (!editing_) {
        old_value_ = DisplayedValue();
        BeginEdit();
    }
    const int x = static_cast<int>(event->position().x());
    const int centre = HandleCentre();
    jumped_ = x < centre - kHandleHalf || x > centre + kHandleHalf;
    moved_ = false;
    if (jumped_) {
        SetValue(static_cast<float>(ClampMixerDb(DbFromPos(x))));
        press_value_x_ = x;
    } else {
        // The handle is grabbed where it is: it keeps its offset to the pointer.
        press_value_x_ = PosFromDb(DisplayedValue());
    }
    press_x_ = x;
    press_value_ = DisplayedValue();
    ShowIndicator(MixerValueText(DisplayedValue()), event->globalPosition());
    update();
}

void VolumeSetWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        return;
    }
    const int x = static_cast<int>(event->position().x());
    moved_ = moved_ || x != press_x_;
    SetValue(DraggedValue(x));
    const bool at_bottom = press_value_x_ + x - press_x_ < 2;
    ShowIndicator(at_bottom ? QStringLiteral("-∞") : MixerValueText(DisplayedValue()), event->globalPosition());
    update();
}

void VolumeSetWidget::mouseReleaseEvent(QMouseEvent*) {
    // The release of a double click's second press ends no gesture.
    if (!pressed_) {
        return;
    }
    pressed_ = false;
    value_indicator_.Hide();
    if (jumped_ && !moved_ && editing_) {
        jump_commit_.Start();
        return;
    }
    CommitEdit();
}

void VolumeSetWidget::mouseDoubleClickEvent(QMouseEvent*) {
    // The first click of a double click asked for the field, not for its point.
    if (jump_commit_.IsWaiting()) {
        jump_commit_.Stop();
        SetValue(old_value_);
        editing_ = false;
    }
    old_value_ = DisplayedValue();
    FocusClearLineEdit* editor =
        EnsureMixerEditor(this, editor_, QRect(0, 0, 40, 12), [this](const QString& text) { OnTypedValue(text); });
    OpenMixerEditor(editor, DisplayedValue());
    update();
}

void VolumeSetWidget::OnTypedValue(const QString& text) {
    editor_->hide();
    const double typed = ReadTypedNumber(text);
    // The old value is the one before the double click.
    BeginEdit();
    SetValue(static_cast<float>(ClampMixerDb(typed)));
    CommitEdit();
    update();
}

void VolumeSetWidget::SetBackdrop(const QColor& backdrop) {
    backdrop_ = backdrop;
    update();
}

void VolumeSetWidget::paintEvent(QPaintEvent*) {
    const bool silent = IsSilent();
    // While the meter moves each frame shows a new look: a picture of it
    // would be drawn once and never shown again, so it is drawn in place.
    // At rest the meter shows nothing that changes: the fader's place and
    // whether the track is silent name the look.
    const bool metering = left_level_ > 0.0f || right_level_ > 0.0f;
    const QString look =
        metering ? QString() : (LookName(QLatin1String("volume")) << int{silent} << HandleCentre()).text();
    PaintCachedLook(this, metering ? QColor() : backdrop_, look,
                    [this, silent](QPainter& painter) { Draw(painter, silent); });
}

void VolumeSetWidget::Draw(QPainter& painter, bool silent) const {
    const int w = width();
    const int h = height();
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(kGrooveLine, 1));
    painter.setBrush(kMixerBackground);
    painter.drawRoundedRect(QRect(1, 2, w - 2, h - 4), 6, 6);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kGrooveLine);
    painter.drawRect(QRect(static_cast<int>(w * 0.825), 2, 1, h - 4));

    if (silent) {
        painter.setBrush(kMixerGrey);
    } else {
        QLinearGradient gradient(3, 0, w - 17, h);
        gradient.setColorAt(0, QColor(0x4D, 0xBF, 0x15));
        gradient.setColorAt(0.0267, QColor(0x4D, 0xBF, 0x15));
        gradient.setColorAt(0.8802, QColor(0xED, 0xC6, 0x02));
        gradient.setColorAt(1, kMixerClipRed);
        painter.setBrush(gradient);
    }
    painter.drawRect(QRect(3, h / 2 - 3, PosFromDb(LevelDb(left_level_)), 2));
    painter.drawRect(QRect(3, h / 2 + 1, PosFromDb(LevelDb(right_level_)), 2));

    if (left_level_ > 1.0f || right_level_ > 1.0f) {
        painter.setBrush(kMixerClipRed);
        painter.drawRoundedRect(QRect(w - 13, 5, 8, 8), 1, 1);
    }

    painter.setPen(QPen(kHandleRim, 2));
    painter.setBrush(kHandleFace);
    painter.drawEllipse(QRect(HandleCentre() - kHandleHalf, 1, 14, h - 2));
}

}  // namespace quorvel
