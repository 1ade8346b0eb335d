/*
 * Writes one tempo, typed or measured on the tapping pad, into the current work. The number field
 * and the pad both feed tempo_, and the two radio buttons keep at_project_start_ in step; nothing
 * touches the work until Apply, which clamps the tempo, edits the work and pushes the edit as an
 * undo command. UpdateSelectStartOption has to be called once before the dialog begins to follow
 * changes of the loop. Apply and Cancel both emit CloseSpeedDialog and then reject, so the
 * dialog's result code does not tell them apart.
 */
#include "view/dialog/manual_speed_test_dialog.h"

#include <QDoubleValidator>

#include <algorithm>
#include <memory>

#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "resources/img/image_resources.h"
#include "ui_manual_speed_test_dialog.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/common/popup_key_holder.h"
#include "view/dialog/manual_speed_ing_dialog.h"
#include "view/undo/command/song/song_tempo_edit_command.h"
#include "works/bean/tempo.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"

namespace quorvel {

namespace {

// Only the text colour and the unchecked image depend on `offered`; a choice that is not offered
// gets grey text and the disabled image, since it cannot be checked then.
QString SelectStartStyle(bool offered) {
    return QStringLiteral(
               "QRadioButton {\n    font-size:12px;\n    color:%1;\n    spacing:4px;\n}\n"
               "QRadioButton::indicator {\n    width:16px;\n    height:16px;\n}\n"
               "QRadioButton::indicator:checked {\n    image: url(:/img/tips/radio_check1);\n}\n"
               "QRadioButton::indicator:unchecked {\n    image: url(%2);\n}")
        .arg(offered ? QStringLiteral("white") : QStringLiteral("#979797"),
             offered ? QStringLiteral(":/img/tips/radio_uncheck1") : QStringLiteral(":/img/tips/radio_disable1"));
}

// The index of the tempo sitting exactly at `tick`, -1 when none does.
int TempoIndexAt(const Work& work, int tick) {
    for (int i = 0; i < work.tempo_count(); ++i) {
        if (work.GetTempo(i)->pos() == tick) {
            return i;
        }
    }
    return -1;
}
}  // namespace

ManualSpeedTestDialog::ManualSpeedTestDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_ManualSpeedTestDialog>()) {
    InitImageResources();
    ui_->setupUi(this);
    setWindowTitle(tr("手动测速"));
    setModal(false);
    setStyleSheet(QStringLiteral("QDialog {    background-color: #24282C;}"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->speed_start_button->setStyleSheet(QStringLiteral(
        "QPushButton {\n    font-size:16px;\n    color:white;\n    border:1px solid #979797;\n    border-radius:4px;\n}\n"
        "QPushButton:pressed {\n    border:1px solid #4D4D4D;\n}"));

    // Return writes the tempo as "确认" does, wherever the focus is; the pad opens
    // by its own button (a click or Space). An auto-default button would take
    // Return while it has the focus, as "开始测速" has after the click that opened
    // the pad.
    ui_->post_bt->setDefault(true);
    for (QPushButton* button : {ui_->speed_start_button, ui_->cancel_bt}) {
        button->setAutoDefault(false);
    }
    ui_->tempo_edit->setText(QStringLiteral("4"));
    ui_->speed_edit->setValidator(new QDoubleValidator(ui_->speed_edit));
    ui_->speed_edit->setText(QStringLiteral("60.0"));
    // Connected after the initial text is set, so tempo_ starts from its own default of 60. Text
    // that does not parse gives 0, which Apply raises to the lower bound.
    connect(ui_->speed_edit, &QLineEdit::textChanged, this, [this](const QString& text) { tempo_ = text.toFloat(); });
    // Each change of choice toggles both buttons, one off and one on; only the one going on sets
    // the flag, so the order of the two signals does not matter.
    connect(ui_->project_start_pos, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            at_project_start_ = true;
        }
    });
    connect(ui_->select_start_pos, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            at_project_start_ = false;
        }
    });
    connect(ui_->speed_start_button, &QPushButton::clicked, this, &ManualSpeedTestDialog::StartMeasuring);
    connect(ui_->post_bt, &QPushButton::clicked, this, &ManualSpeedTestDialog::Apply);
    connect(ui_->cancel_bt, &QPushButton::clicked, this, &ManualSpeedTestDialog::Cancel);
    // Modeless: the loop can be switched behind the dialog.
    connect(Singleton<AudioControl>::Instance(), &AudioControl::StateChanged, this, [this] {
        if (follows_loop_) {
            UpdateSelectStartOption();
        }
    });
}

ManualSpeedTestDialog::~ManualSpeedTestDialog() = default;

bool ManualSpeedTestDialog::event(QEvent* event) {
    // Modeless, so the window's application-wide keys would fire behind it:
    // Space presses the focused button or choice, and 0 does not start a recording.
    return HoldKeyFromShortcuts(event) || QDialog::event(event);
}

// Takes the pad's result. Setting the text runs the textChanged handler, which parses the same
// number back into tempo_; the direct assignment covers the case where the text is already equal
// and no signal comes. The 'g' format drops a trailing zero, so 120.0 is shown as "120".
void ManualSpeedTestDialog::SpeedChanged(float speed) {
    tempo_ = speed;
    ui_->speed_edit->setText(QString::number(speed, 'g', 6));
}

void ManualSpeedTestDialog::UpdateSelectStartOption() {
    // From the first call on, the StateChanged handler calls this method again; before it, loop
    // changes are ignored.
    follows_loop_ = true;
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    const bool offered = work != nullptr && work->is_loop();
    // The choice moves to the project start before the other button stops being checkable, so that
    // the toggled signal sets at_project_start_ and Apply cannot go on using the loop start.
    if (!offered && ui_->select_start_pos->isChecked()) {
        ui_->project_start_pos->setChecked(true);
    }
    ui_->select_start_pos->setCheckable(offered);
    ui_->select_start_pos->setStyleSheet(SelectStartStyle(offered));
    update();
}

// The pad has no parent and deletes itself when closed; the destroyed handler then clears pad_, so
// speed_pad() does not return a dangling pointer.
void ManualSpeedTestDialog::StartMeasuring() {
    pad_ = new ManualSpeedIngDialog();
    connect(pad_, &ManualSpeedIngDialog::SpeedChange, this, &ManualSpeedTestDialog::SpeedChanged);
    connect(pad_, &QObject::destroyed, this, [this] { pad_ = nullptr; });
    pad_->Restart();
    pad_->show();
}

void ManualSpeedTestDialog::Apply() {
    // A typed value can lie outside the bounds, as the field's validator sets no range; it is
    // clamped only here, and the field keeps what was typed.
    const float bpm = std::clamp(tempo_, LoadLimits::kMinBpm, LoadLimits::kMaxBpm);
    if (const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork()) {
        auto command = std::make_unique<SongTempoEditCommand>();
        // The command is filled by two captures, true before the edit and false after it. The work
        // must be changed between them and nowhere else, or the undo step would not match the
        // edit.
        SongTempoEditCommand::CaptureTempos(command.get(), true);
        if (at_project_start_) {
            // All tempo changes go, leaving a single tempo at tick 0 for the whole song.
            work->ClearTempos();
            work->AddTempo(0, bpm);
        } else {
            const int tick = work->loop_start();
            // A tempo already at the loop start is changed in place, so the tick does not end up
            // with two; tempos at other ticks stay as they are.
            const int index = TempoIndexAt(*work, tick);
            if (index >= 0) {
                work->ModifyTempo(index, bpm);
            } else {
                work->AddTempo(tick, bpm);
            }
        }
        SongTempoEditCommand::CaptureTempos(command.get(), false);
        // The tempo the song has already is no edit, and no undo step.
        if (!command->Unchanged()) {
            // The release hands the raw pointer on with the signal; an unchanged command stays in
            // the unique_ptr and is freed here.
            emit Singleton<UndoModuleService>::Instance()->PushCommand(command.release());
        }
    }
    emit CloseSpeedDialog();
    reject();
}

void ManualSpeedTestDialog::Cancel() {
    emit CloseSpeedDialog();
    reject();
}

}  // namespace quorvel
