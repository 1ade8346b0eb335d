/*
 * Edits the preferences on a general and a devices tab. The constructor loads the stored settings
 * and the device names into members and fields; the event filter opens the menus on a press and
 * commits the typed fields when they lose focus. Menu choices change only the dialog's own
 * members, and saveChanges stores them, passes them to the work and the audio side and switches
 * the devices. The mode flag marks a dialog opened for a failed device: it starts on the devices
 * tab, and its cancel switches the output too.
 */
#include "view/dialog/preferences_setting_dialog.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>

#include <glog/logging.h>

#include "models/export/app_config_center.h"
#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "resources/img/image_resources.h"
#include "ui_preferences_setting_dialog.h"
#include "util/beat_input.h"
#include "util/constants.h"
#include "util/singleton.h"
#include "view/common/menu_common.h"
#include "view/common/menu_set_audio_fmt.h"
#include "view/common/menu_set_beat.h"
#include "view/common/menu_set_tone.h"
#include "view/common/qv_toast.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/sound_devices.h"
#include "view/dialog/tempo_field.h"
#include "view/edit/audio/audio_control.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {
constexpr char kPreferencesGroup[] = "preferences";
// Room for three digits, the point and one decimal, as in "120.0".
constexpr int kMaxTempoChars = 5;
constexpr int kDeviceMenuWidth = 200;
// Dynamic property on a device label that holds the whole name, as the label's text may be a
// shortened form.
constexpr char kFullName[] = "quorvel_full_name";

void Store(const char* key, const QVariant& value) { Bus()->SetSetting(kPreferencesGroup, key, value); }
}  // namespace

PreferencesSettingDialog::PreferencesSettingDialog(QWidget* parent, bool mode)
    : QDialog(parent), ui_(std::make_unique<Ui_PreferencesSettingDialog>()), mode_(mode) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui_->post_bt, &QPushButton::clicked, this, &PreferencesSettingDialog::saveChanges);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &PreferencesSettingDialog::onCancel);
    // Return outside a field applies, as 应用 does, whichever button has the focus.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }
    // Set after the loop, which has taken auto-default from this button as well; as the explicit
    // default it still answers Return.
    ui_->post_bt->setDefault(true);
    for (QWidget* field : {static_cast<QWidget*>(ui_->bpm_line_edit), static_cast<QWidget*>(ui_->beat_line_edit),
                           static_cast<QWidget*>(ui_->tone_text_label), static_cast<QWidget*>(ui_->audio_fmt_label)}) {
        field->setContextMenuPolicy(Qt::NoContextMenu);
    }
    ui_->line->setStyleSheet(QStringLiteral("QFrame {   border: none;   background-color: #0FFFFFFF;}"));
    // The icons inside the boxes pass presses on, so the whole box opens its menu.
    for (QWidget* icon : {ui_->beat_click_bt, ui_->tone_click_bt, ui_->audio_fmt_btn, ui_->out_dev_click_bt,
                          ui_->out_dev_click_bt_2}) {
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    ui_->auto_breath_cb_->setChecked(Bus()->GetBoolSetting(kPreferencesGroup, "preferences_auto_breath", true));
    ui_->play_restore->setChecked(Bus()->GetBoolSetting(kPreferencesGroup, "preferences_last_play", false));

    ui_->bpm_line_edit->setValidator(NewBpmValidator(1, ui_->bpm_line_edit));
    ui_->bpm_line_edit->setMaxLength(kMaxTempoChars);
    DropFocusOnEnter(ui_->bpm_line_edit);
    tempo_ = Bus()->GetDoubleSetting(kPreferencesGroup, "preferences_bpm", 120);
    ui_->bpm_line_edit->setText(QString::number(tempo_, 'f', 1));

    // The "#" places accept a digit or a sign and may stay blank, so one-digit beats fit; BeatText
    // pads its result to match the mask.
    ui_->beat_line_edit->setInputMask(QStringLiteral("##/##"));
    DropFocusOnEnter(ui_->beat_line_edit);
    // The beat is chosen from the menu at first; typing is enabled only by the menu's custom entry
    // and ends when the field loses focus.
    SetBeatEditable(false);
    numerator_ = Bus()->GetIntSetting(kPreferencesGroup, "preferences_beat_x", 4);
    denominator_ = Bus()->GetIntSetting(kPreferencesGroup, "preferences_beat_y", 4);
    ui_->beat_line_edit->setText(BeatText(numerator_, denominator_));

    key_ = Bus()->GetStringSetting(kPreferencesGroup, "preferences_tone", QStringLiteral("-"));
    ui_->tone_text_label->setText(key_);
    format_ = Bus()->GetStringSetting(kPreferencesGroup, "preferences_export_audio_fmt", QStringLiteral("WAV"));
    ui_->audio_fmt_label->setText(format_);

    const SoundDevices& devices = SoundDevices::Get();
    const QStringList outputs = devices.output_names();
    const QString open_device = devices.current_output();
    // In normal mode the device in use is preselected. In the failed-device mode, or when the open
    // device is not in the list, the first output is taken. With no outputs output_device_ stays
    // empty and the label keeps the form's text.
    if (!mode_ && outputs.contains(open_device)) {
        output_device_ = open_device;
    } else if (!outputs.isEmpty()) {
        output_device_ = outputs.first();
    }
    if (!output_device_.isEmpty()) {
        ShowDeviceName(ui_->out_dev_text_label, output_device_);
    }
    const QStringList midi_inputs = devices.midi_input_names();
    // The first input is only shown here; midi_device_ stays empty until the user picks one, and
    // saveChanges then falls back to the same first entry.
    ShowDeviceName(ui_->out_dev_text_label_2, midi_inputs.isEmpty() ? tr("没有MIDI设备") : midi_inputs.first());

    // Three kinds of objects share the filter: the boxes for left presses, the two text fields for
    // loss of focus and the two device labels for show and resize events.
    for (QObject* watched : {static_cast<QObject*>(ui_->beat_layout), static_cast<QObject*>(ui_->tone_layout),
                             static_cast<QObject*>(ui_->audio_fmt_layout), static_cast<QObject*>(ui_->out_dev_layout),
                             static_cast<QObject*>(ui_->out_dev_layout_2), static_cast<QObject*>(ui_->bpm_line_edit),
                             static_cast<QObject*>(ui_->beat_line_edit), static_cast<QObject*>(ui_->out_dev_text_label),
                             static_cast<QObject*>(ui_->out_dev_text_label_2)}) {
        watched->installEventFilter(this);
    }
    ui_->tab_widget->setCurrentIndex(mode_ ? kDevicesTab : kGeneralTab);
}

PreferencesSettingDialog::~PreferencesSettingDialog() = default;

// Pads one-digit parts on the outside, so the slash stays in the third place of the input mask: 4
// and 4 give " 4/4 ", 12 and 8 give "12/8 ".
QString PreferencesSettingDialog::BeatText(int numerator, int denominator) {
    const QString top = QString::number(numerator);
    const QString bottom = QString::number(denominator);
    return (top.size() == 1 ? QStringLiteral(" ") + top : top) + QLatin1Char('/') +
           (bottom.size() == 1 ? bottom + QStringLiteral(" ") : bottom);
}

bool PreferencesSettingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Returning true ends the press here, so it is not handled a second time by the box or its
        // parents.
        if (watched == ui_->beat_layout) {
            ShowBeatMenu();
            return true;
        }
        if (watched == ui_->tone_layout) {
            ShowToneMenu();
            return true;
        }
        if (watched == ui_->audio_fmt_layout) {
            ShowAudioFmtMenu();
            return true;
        }
        if (watched == ui_->out_dev_layout) {
            ShowDeviceMenu();
            return true;
        }
        if (watched == ui_->out_dev_layout_2) {
            ShowMIDIMenu();
            return true;
        }
    } else if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
               (watched == ui_->out_dev_text_label || watched == ui_->out_dev_text_label_2)) {
        FitDeviceName(static_cast<QLabel*>(watched));
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == ui_->bpm_line_edit) {
            CommitTempo();
        } else if (watched == ui_->beat_line_edit) {
            // Parsed before the field is locked again, so a custom beat is brought into its normal
            // form and the next press opens the menu.
            ParseBeat(ui_->beat_line_edit->text());
            SetBeatEditable(false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// tempo_ is read back from the clamped text, so the stored number is the one on display.
// saveChanges calls this too, because applying need not have taken the focus from the field.
void PreferencesSettingDialog::CommitTempo() {
    ui_->bpm_line_edit->setText(ClampedBpmText(ui_->bpm_line_edit->text()));
    tempo_ = ui_->bpm_line_edit->text().toDouble();
}

// Shared by the beat menu, the field's loss of focus and saveChanges. The result is written back
// to the field, so a replaced denominator becomes visible along with the message.
void PreferencesSettingDialog::ParseBeat(const QString& text) {
    const BeatInput input = ParseBeatInput(text);
    if (input.denominator_replaced) {
        DialogSeams::Get().toast(kToastError, beat_denominator_message);
    }
    numerator_ = input.numerator;
    denominator_ = input.denominator;
    ui_->beat_line_edit->setText(BeatText(numerator_, denominator_));
}

void PreferencesSettingDialog::SetBeatEditable(bool editable) {
    ui_->beat_line_edit->setEnabled(editable);
    // While disabled the field lets presses through to its box, which opens the menu.
    ui_->beat_line_edit->setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
}

void PreferencesSettingDialog::ShowDeviceName(QLabel* label, const QString& name) {
    // The full name is stored before fitting, because FitDeviceName reads it from the property.
    // Eliding the stored name each time lets a label that has grown show letters it had cut
    // before.
    label->setProperty(kFullName, name);
    FitDeviceName(label);
}

// The box lies left-aligned in its row, so the room for the name reaches to the
// row's right edge, however wide the box has been laid out for the current text.
void PreferencesSettingDialog::FitDeviceName(QLabel* label) {
    const QVariant full = label->property(kFullName);
    if (!full.isValid()) {
        return;  // still the form's placeholder
    }
    const QString name = full.toString();
    if (!label->isVisible()) {
        // Not laid out yet: fitted when it is shown and sized.
        label->setText(name);
        label->setToolTip(QString());
        return;
    }
    QWidget* box = label->parentWidget();
    QWidget* row = box->parentWidget();
    // Adds the free space right of the box to the label's own width. With a label 100 wide, the
    // row's right edge at 399, a margin of 20 and the box ending at 259, the room is 100 + 399 -
    // 20 - 259 = 220. The box must sit directly in the row, as its geometry is in the row's
    // coordinates, and the row must have a layout.
    const int room = label->contentsRect().width() + row->contentsRect().right() -
                     row->layout()->contentsMargins().right() - box->geometry().right();
    const QString shown = label->fontMetrics().elidedText(name, Qt::ElideRight, room);
    label->setText(shown);
    // The tooltip appears only when the name was cut.
    label->setToolTip(shown == name ? QString() : name);
}

void PreferencesSettingDialog::ShowBeatMenu() {
    // The padding is removed for the menu, so " 4/4 " is passed as "4/4".
    auto* menu = new MenuSetBeat(this, ui_->beat_line_edit->text().remove(QLatin1Char(' ')));
    connect(menu, &MenuSetBeat::SelectBeat, this, &PreferencesSettingDialog::ParseBeat);
    connect(menu, &MenuSetBeat::StartCustom, this, [this] {
        // Enabled first, since a disabled field cannot take the keyboard focus.
        SetBeatEditable(true);
        MenuSetBeat::StartTypingIn(ui_->beat_line_edit);
    });
    menu->popup(QCursor::pos());
}

void PreferencesSettingDialog::ShowToneMenu() {
    auto* menu = new MenuSetTone(this, key_);
    connect(menu, &MenuSetTone::SetTone, this, [this](const QString& tone) {
        key_ = tone;
        ui_->tone_text_label->setText(tone);
    });
    menu->popup(QCursor::pos());
}

void PreferencesSettingDialog::ShowAudioFmtMenu() {
    auto* menu = new MenuSetAudioFmt(this, format_);
    // Only "应用" hands the format on to the synthesis; a cancel leaves it as it was.
    connect(menu, &MenuSetAudioFmt::SetAudioFmt, this, [this](const QString& format) {
        format_ = format;
        ui_->audio_fmt_label->setText(format);
    });
    menu->popup(QCursor::pos());
}

void PreferencesSettingDialog::ShowDeviceMenu() {
    // Read anew at each opening, so the menu shows the outputs as they are now, not as they were
    // when the dialog was built.
    const QStringList outputs = SoundDevices::Get().output_names();
    auto* menu = new MenuCommon(kDeviceMenuWidth, this);
    menu->SetItems(outputs, static_cast<int>(outputs.indexOf(output_device_)));
    connect(menu, &QMenu::triggered, this, &PreferencesSettingDialog::onDeviceChange);
    menu->popup(QCursor::pos());
}

void PreferencesSettingDialog::ShowMIDIMenu() {
    LOG(INFO) << "ShowMIDIMenu";
    const QStringList inputs = SoundDevices::Get().midi_input_names();
    if (inputs.isEmpty()) {
        return;
    }
    // Until the user has picked an input midi_device_ is empty and the index is -1, even though
    // the label already shows the first name.
    midi_index_ = static_cast<int>(inputs.indexOf(midi_device_));
    auto* menu = new MenuCommon(kDeviceMenuWidth, this);
    menu->SetItems(inputs, midi_index_);
    connect(menu, &QMenu::triggered, this, &PreferencesSettingDialog::onMIDIChange);
    menu->popup(QCursor::pos());
}

void PreferencesSettingDialog::onDeviceChange(QAction* action) {
    // The name comes from the action's data, so the menu items must carry it there. The output
    // itself is switched only when the dialog is closed by saveChanges, or by onCancel in the
    // failed-device mode.
    output_device_ = action->data().toString();
    ShowDeviceName(ui_->out_dev_text_label, output_device_);
}

void PreferencesSettingDialog::onMIDIChange(QAction* action) {
    DLOG(INFO) << "onMIDIChange";
    midi_device_ = action->data().toString();
    ShowDeviceName(ui_->out_dev_text_label_2, midi_device_);
}

void PreferencesSettingDialog::saveChanges() {
    Store("preferences_auto_breath", ui_->auto_breath_cb_->isChecked());
    const bool last_play = ui_->play_restore->isChecked();
    Store("preferences_last_play", last_play);
    // The open work gets the new value at once; without a current work only the stored setting
    // changes.
    if (const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork()) {
        work->set_is_last_play(last_play);
    }
    // Emitted after the work has been updated, so that listeners which look at the work find the
    // new value.
    emit Singleton<AudioControl>::Instance()->StateChanged();

    // Both typed fields are committed before they are stored, as either may still hold text that
    // no loss of focus has processed.
    CommitTempo();
    Store("preferences_bpm", tempo_);
    ParseBeat(ui_->beat_line_edit->text());
    Store("preferences_beat_x", numerator_);
    Store("preferences_beat_y", denominator_);
    Store("preferences_tone", key_);
    Store("preferences_export_audio_fmt", format_);
    Singleton<AppConfigCenter>::Instance()->set_preferred_audio_format(format_);

    const SoundDevices& devices = SoundDevices::Get();
    devices.switch_output(output_device_);
    const QStringList inputs = devices.midi_input_names();
    // Makes the first input, which the label has been showing, the actual choice when the user
    // picked none.
    if (midi_device_.isEmpty() && !inputs.isEmpty()) {
        midi_device_ = inputs.first();
    }
    // Looked up again in the fresh list, since positions may have shifted since the menu was open.
    // A picked device that has gone gives -1, and then no input is selected.
    midi_index_ = static_cast<int>(inputs.indexOf(midi_device_));
    if (midi_index_ >= 0) {
        devices.select_midi_input(midi_index_);
    }
    accept();
}

void PreferencesSettingDialog::onCancel() {
    // A dialog opened for a failed device still moves to the device it shows.
    if (mode_) {
        SoundDevices::Get().switch_output(output_device_);
    }
    reject();
}

}  // namespace quorvel
