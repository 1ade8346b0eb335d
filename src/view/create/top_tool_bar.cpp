/*
 * Runs the transport tool bar: buttons, shortcuts and MIDI commands drive AudioControl, and its
 * reports come back as refreshed read-outs. The constructor builds the form and the presenter,
 * InitView adds shortcuts, connections and editors, and InitData shows the work's loop flag.
 * ForcePlay and ForcePause click the play button in code, so recording and MIDI commands take the
 * same path as a press by hand. The time, bar, tempo and beat read-outs are not rewritten while
 * their editor has focus, which protects what is being typed.
 */
#include "view/create/top_tool_bar.h"

#include <QLineEdit>
#include <QDoubleValidator>
#include <QKeySequence>
#include <QLocale>
#include <QShortcut>

#include <algorithm>

#include "models/service/create_module_service.h"
#include "models/service/top_bar_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/common/qv_tool_tiper.h"
#include "view/create/top_bar_presenter.h"
#include "view/create/top_bar_seams.h"
#include "ui_top_tool_bar.h"
#include "view/common/dialog_seams.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "view/edit/audio/playback_watcher.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {
// QTime is valid only for hours 0 to 23, so later positions stay at hour 23.
constexpr int kLastHour = 23;

// MIDI machine control commands of a connected device.
constexpr int kMmcStop = 1;
constexpr int kMmcPlay = 2;
constexpr int kMmcRecordStrobe = 6;
constexpr int kMmcRecordExit = 7;
constexpr int kMmcPause = 9;
}  // namespace

TopToolBar::TopToolBar()
    : QWidget(nullptr),
      ui_(new Ui_TopToolBar),
      presenter_(nullptr),
      playback_watcher_(new PlaybackWatcher(Control(), this)) {
    // setupUi() also connects the slots named on_<widget>_<signal>, so renaming a widget or such a
    // slot cuts the link without a compile error. The double underscores come from widget names
    // that end in one. It must run before the presenter's InitSn, whose connections lead to
    // methods that use these widgets.
    ui_->setupUi(this);
    presenter_ = new TopBarPresenter(this);
    presenter_->InitSn();
    ui_->tool_container->installEventFilter(this);
}

// Deleting ui_ frees only the struct of pointers; the widgets are children of this bar and go
// later, in QWidget's destructor. The event filters are therefore removed first, while the
// pointers can still be read.
TopToolBar::~TopToolBar() {
    for (QObject* watched : std::initializer_list<QObject*>{ui_->tool_container, ui_->time_control_,
                                                            ui_->beat_control, ui_->bpm_edit, ui_->beat_edit,
                                                            ui_->tone_edit}) {
        watched->removeEventFilter(this);
    }
    // Goes before ui_, because the presenter's connections call methods that read it. The playback
    // watcher needs no delete, being a child of this bar.
    delete presenter_;
    delete ui_;
}

std::shared_ptr<Work> TopToolBar::Current() { return Singleton<UserWorkCenter>::Instance()->CurrentWork(); }

AudioControl* TopToolBar::Control() { return Singleton<AudioControl>::Instance(); }

// Call this once, after construction: each run adds shortcuts, connections and a fader.
void TopToolBar::InitView() {
    // Space works from any window of the application. Auto-repeat is off because a held key would
    // otherwise keep switching between play and pause.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setContext(Qt::ApplicationShortcut);
    space->setAutoRepeat(false);
    connect(space, &QShortcut::activated, ui_->play_or_pause_btn_, &QPushButton::click);

    ConnectTransport();
    ConnectHubs();
    ConnectExports();
    SetUpToolTips();
    // Both stay off until the undo service reports a change through SlUndoStateChanged or
    // SlRedoStateChanged.
    ui_->undo_btn_->setEnabled(false);
    ui_->redo_btn_->setEnabled(false);
    SetUpEditors();

    // This entry is called untested, so it must hold a function. That function may return null:
    // the slot then stays empty and OnRms skips the levels.
    master_fader_ = TopBarSeams::Get().create_master_fader();
    if (master_fader_ != nullptr) {
        ui_->horizontalLayout_13->addWidget(master_fader_);
    }

    auto* record_key = new QShortcut(QKeySequence(Qt::Key_0), this);
    record_key->setContext(Qt::ApplicationShortcut);
    record_key->setAutoRepeat(false);
    connect(record_key, &QShortcut::activated, this, [this] {
        // Count-in ticks flip the button's mark, so it may not match the engine. It is set to the
        // engine's state first, and click() then flips it once: with recording active it goes to
        // checked, then to unchecked, and ToggleRecording runs.
        ui_->record_midi_btn_->setChecked(Control()->IsRecordingActive());
        ui_->record_midi_btn_->click();
    });

    // The entry is tested before the call because calling an empty std::function throws.
    ui_->material_btn->setVisible(TopBarSeams::Get().has_rap_singer && TopBarSeams::Get().has_rap_singer());

    RefreshBpm();
    RefreshBeat();
    RefreshTone();
}

void TopToolBar::InitData() {
    const std::shared_ptr<Work> work = Current();
    // setChecked() emits no clicked(), so the stored flag is shown without being sent back through
    // SetLoop().
    ui_->loop_btn_->setChecked(work != nullptr && work->is_loop());
}

void TopToolBar::SetUpToolTips() {
    new QvToolTiper(ui_->play_or_pause_btn_, QStringLiteral("播放/暂停"), QStringLiteral("空格"));
    new QvToolTiper(ui_->stop_btn_, QStringLiteral("停止"), QString());
    new QvToolTiper(ui_->metronome_btn, QStringLiteral("节拍器"), QString());
    new QvToolTiper(ui_->loop_btn_, QStringLiteral("循环"), QString());
    new QvToolTiper(ui_->record_midi_btn_, QStringLiteral("录制MIDI"), QStringLiteral("0"));
    new QvToolTiper(ui_->material_btn, QStringLiteral("素材库"), QString());
}

void TopToolBar::SetUpEditors() {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    for (QTimeEdit* edit : {ui_->time_control_, ui_->beat_control}) {
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        edit->setLocale(chinese);
    }
    ui_->time_control_->setDisplayFormat(QStringLiteral("mm:ss:zzz"));
    ui_->time_control_->setTime(QTime(0, 0));
    // The milliseconds field carries the bar, the seconds field the beat.
    ui_->beat_control->setDisplayFormat(QStringLiteral("zzz | ss"));
    // "001 | 00" needs all but one pixel of the read-out's fixed width: the
    // editor gives up a pixel of its inner margin on either side for it.
    ui_->beat_control->findChild<QLineEdit*>()->setTextMargins(-1, 0, -1, 0);
    // One millisecond stands for bar 1, beat 0: bars count from 1 and beats from 0.
    ui_->beat_control->setTime(QTime(0, 0, 0, 1));

    ui_->bpm_edit->setContextMenuPolicy(Qt::NoContextMenu);
    auto* bpm_validator = new QDoubleValidator(30, 400, 1, ui_->bpm_edit);
    // The default notation would also accept exponents such as "1e2".
    bpm_validator->setNotation(QDoubleValidator::StandardNotation);
    ui_->bpm_edit->setValidator(bpm_validator);
    // Five characters hold the longest value in range, such as "400.0".
    ui_->bpm_edit->setMaxLength(5);
    ui_->beat_edit->setContextMenuPolicy(Qt::NoContextMenu);
    // A '#' may stay blank, which one-digit parts need.
    ui_->beat_edit->setInputMask(QStringLiteral("##/##"));
    ui_->beat_edit->setEnabled(false);
    ui_->tone_edit->setContextMenuPolicy(Qt::NoContextMenu);

    // Enter only ends the edit; leaving the editor is what commits it.
    for (QWidget* editor : std::initializer_list<QWidget*>{ui_->time_control_, ui_->beat_control, ui_->bpm_edit,
                                                           ui_->beat_edit}) {
        auto* enter = new QShortcut(QKeySequence::InsertParagraphSeparator, editor);
        // The shortcut answers only while its own editor has focus, so the Enter shortcuts of the
        // four editors do not compete.
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, editor, [editor] { editor->clearFocus(); });
    }
    for (QObject* editor : std::initializer_list<QObject*>{ui_->time_control_, ui_->beat_control, ui_->bpm_edit,
                                                           ui_->beat_edit, ui_->tone_edit}) {
        editor->installEventFilter(this);
    }
}

void TopToolBar::ConnectTransport() {
    AudioControl* control = Control();
    // Connected to clicked() rather than toggled(), so the setChecked() calls in
    // OnMidiRecordStatus change the button's look without starting or ending a recording.
    connect(ui_->record_midi_btn_, &QPushButton::clicked, this, &TopToolBar::ToggleRecording);
    connect(control, &AudioControl::MidiRecordStatus, this,
            [this](AudioControl::MidiRecordType type) { OnMidiRecordStatus(type); });
    connect(control, &AudioControl::MidiControl, this, &TopToolBar::OnMidiControl);
    connect(control, &AudioControl::RmsChanged, this, &TopToolBar::OnRms);
}

void TopToolBar::ConnectHubs() {
    connect(ui_->pushButton, &QPushButton::clicked, this, [this] {
        if (DialogSeams::Get().show_manual_speed_test) {
            DialogSeams::Get().show_manual_speed_test(this, true);
        }
    });
    auto* undo = Singleton<UndoModuleService>::Instance();
    connect(ui_->undo_btn_, &QPushButton::clicked, undo, &UndoModuleService::Undo);
    connect(ui_->redo_btn_, &QPushButton::clicked, undo, &UndoModuleService::Redo);
    connect(undo, &UndoModuleService::CanUndoChanged, this, &TopToolBar::SlUndoStateChanged);
    connect(undo, &UndoModuleService::CanRedoChanged, this, &TopToolBar::SlRedoStateChanged);

    auto* top_bar = Singleton<TopBarModuleService>::Instance();
    // Keeps the two buttons in step with docks shown or hidden elsewhere. setChecked() emits no
    // clicked(), so such a report does not go out again as a request to the dock.
    connect(top_bar, &TopBarModuleService::SingerDockShowOrHide, ui_->singer_widget_switch_, &QCheckBox::setChecked);
    connect(top_bar, &TopBarModuleService::MaterialDockShowOrHide, ui_->material_btn, &QPushButton::setChecked);
    connect(ui_->material_btn, &QPushButton::clicked, this, [this] {
        emit Singleton<CreateModuleService>::Instance()->SnShowOrHideMaterialDock(ui_->material_btn->isChecked());
    });
    // May come from a worker thread: the tool bar as context queues it then.
    connect(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnCurrentWorkIdChanged, this,
            &TopToolBar::FollowAnotherWork);
}

void TopToolBar::FollowAnotherWork() {
    // What was being typed was meant for the work it was typed in.
    for (QWidget* editor : std::initializer_list<QWidget*>{ui_->bpm_edit, ui_->time_control_, ui_->beat_control,
                                                           ui_->beat_edit}) {
        if (editor->hasFocus()) {
            CancelEditor(editor);
        }
    }
    // Refreshes tone, beat and tempo too, since all of them may differ in the new work.
    RefreshTime();
}

// Losing focus commits an edit, so a typed value is applied before the transport action that
// follows. FollowAnotherWork cancels instead, because there the value belongs to the former work.
void TopToolBar::ClearEditorsFocus() {
    for (QWidget* editor : std::initializer_list<QWidget*>{ui_->bpm_edit, ui_->time_control_, ui_->beat_control,
                                                           ui_->beat_edit}) {
        if (editor->hasFocus()) {
            editor->clearFocus();
        }
    }
}

// --- Transport ---

void TopToolBar::on_play_or_pause_btn__clicked(bool checked) { ChangePlayStatus(checked); }

// The single path for starting and pausing, used by the play button and by ApplyVstStatus. Focus
// is cleared first so that a pending edit is committed before the position is read.
void TopToolBar::ChangePlayStatus(bool play) {
    ClearEditorsFocus();
    AudioControl* control = Control();
    if (play) {
        const std::shared_ptr<Work> work = Current();
        const bool from_last = work != nullptr && work->is_last_play();
        // The position must be set before Play(). With locate_pos() at 4.0 and play_pos() at 9.5,
        // playback starts at 4.0 if the work's is_last_play() is set, and at 9.5 if it is not or
        // there is no work.
        control->SetPlayPosition(from_last ? control->locate_pos() : control->play_pos(), false);
        control->Play();
    } else {
        emit control->SetRenderStatus(false);
        control->Pause();
        control->SetPlayState(false);
    }
}

// Has no effect unless playing. ForcePause comes first, so the pause branch of ChangePlayStatus
// has run before Stop().
void TopToolBar::on_stop_btn__clicked() {
    ClearEditorsFocus();
    AudioControl* control = Control();
    if (!control->IsPlaying()) {
        return;
    }
    ForcePause();
    control->Stop();
}

void TopToolBar::on_loop_btn__clicked(bool checked) {
    ClearEditorsFocus();
    Control()->SetLoop(checked);
}

void TopToolBar::on_metronome_btn_clicked(bool checked) {
    ClearEditorsFocus();
    if (checked) {
        Control()->StartMetronome();
    } else {
        Control()->StopMetronome();
    }
}

// click() flips the button, so it is set to the opposite of the wanted state first: unchecked
// becomes checked, and the slot receives true. A disabled button ignores click(), so nothing
// starts while ApplyVstStatus keeps it disabled.
void TopToolBar::ForcePlay() {
    if (!Control()->IsPlaying()) {
        ui_->play_or_pause_btn_->setChecked(false);
        ui_->play_or_pause_btn_->click();
    }
}

// The mirror of ForcePlay: the button is checked first, so the click delivers false and
// ChangePlayStatus pauses.
void TopToolBar::ForcePause() {
    if (Control()->IsPlaying()) {
        ui_->play_or_pause_btn_->setChecked(true);
        ui_->play_or_pause_btn_->click();
    }
}

void TopToolBar::ToggleRecording() {
    AudioControl* control = Control();
    // A track is asked for only when starting, since && skips ChooseRecordTrack() during a
    // recording. Without a track the button is unchecked again, as the click had already checked
    // it.
    if (!control->IsRecordingActive() && !control->ChooseRecordTrack()) {
        ShowToast(tr("未选择有效录制轨道"), kToastError);
        ui_->record_midi_btn_->setChecked(false);
        return;
    }
    // The same call serves to start and to end a recording, so the state is read again afterwards;
    // if none is active, playback is paused along with it.
    control->StartMidiRecord();
    if (!control->IsRecordingActive()) {
        ForcePause();
    }
}

void TopToolBar::OnMidiRecordStatus(int type) {
    switch (type) {
    case AudioControl::kCountInStarted:
        ForcePlay();
        break;
    case AudioControl::kRecordingStarted:
        // After a count-in playback is already running, and this does nothing.
        ForcePlay();
        ui_->record_midi_btn_->setChecked(true);
        break;
    case AudioControl::kCountInTick:
        // Flipping the mark on each tick makes the button blink; kRecordingStarted then leaves it
        // checked and kRecordingStopped unchecked.
        ui_->record_midi_btn_->setChecked(!ui_->record_midi_btn_->isChecked());
        break;
    case AudioControl::kRecordingStopped:
        ui_->record_midi_btn_->setChecked(false);
        break;
    default:
        break;
    }
}

void TopToolBar::OnMidiControl(int message) {
    const bool recording = Control()->IsRecordingActive();
    switch (message) {
    case kMmcStop:
        ui_->stop_btn_->click();
        break;
    case kMmcPlay:
        ForcePlay();
        break;
    case kMmcRecordStrobe:
        // The click runs ToggleRecording, so without this test a repeated strobe would end the
        // recording it is meant to start.
        if (!recording) {
            ui_->record_midi_btn_->setChecked(false);
            ui_->record_midi_btn_->click();
        }
        break;
    case kMmcRecordExit:
        // The same guard the other way: an exit command with no recording active would otherwise
        // start one.
        if (recording) {
            ui_->record_midi_btn_->setChecked(true);
            ui_->record_midi_btn_->click();
        }
        break;
    case kMmcPause:
        ForcePause();
        break;
    default:
        break;
    }
}

void TopToolBar::OnRms(int id, float left, float right) {
    if (master_node_id_ < 0) {
        // A negative id means the bridge has not been asked yet. A negative answer is stored as 0,
        // so the lookup happens once and the level of node 0 is then shown.
        master_node_id_ = std::max(0, Singleton<AudioBridge>::Instance()->MasterNodeId());
    }
    if (id == master_node_id_ && master_fader_ != nullptr && TopBarSeams::Get().set_master_level) {
        TopBarSeams::Get().set_master_level(master_fader_, left, right);
    }
}

void TopToolBar::CheckStartPlay() { playback_watcher_->FollowHandlerEnd(); }

void TopToolBar::CheckCanPlay() { playback_watcher_->Follow(); }

void TopToolBar::ApplyVstStatus(bool is_play) {
    AudioControl* control = Control();
    QPushButton* transport[] = {ui_->play_or_pause_btn_, ui_->stop_btn_, ui_->record_midi_btn_, ui_->loop_btn_};
    // Without a plug-in host all four buttons are enabled, and neither their marks nor playback
    // are touched.
    if (!control->plugin_connected()) {
        for (QPushButton* button : transport) {
            button->setEnabled(true);
        }
        return;
    }
    // The plug-in's host drives the transport: no loop, no recording here.
    control->SetLoop(false);
    ui_->record_midi_btn_->setEnabled(false);
    ui_->loop_btn_->setEnabled(false);
    ui_->play_or_pause_btn_->setEnabled(!control->plugin_playing());
    ui_->stop_btn_->setEnabled(!control->plugin_playing());
    // When is_play is false, playback is neither started nor paused here.
    if (is_play) {
        ui_->play_or_pause_btn_->setChecked(control->plugin_playing());
        // Called directly instead of through click(), because the play button was just disabled if
        // the host is playing, and a disabled button ignores click().
        ChangePlayStatus(control->plugin_playing());
    }
}

void TopToolBar::SlUndoStateChanged(bool can_undo) { ui_->undo_btn_->setEnabled(can_undo); }

void TopToolBar::SlRedoStateChanged(bool can_redo) { ui_->redo_btn_->setEnabled(can_redo); }

void TopToolBar::on_singer_widget_switch__clicked() {
    emit Singleton<CreateModuleService>::Instance()->SnShowOrHideSingerDock(ui_->singer_widget_switch_->isChecked());
}

// Unlike clicked(), this also fires when the switch is set in code, so a dock shown or hidden
// elsewhere ends a pending edit too.
void TopToolBar::on_singer_widget_switch__stateChanged(int) { ClearEditorsFocus(); }

// --- Read-outs ---

void TopToolBar::RefreshTime() {
    const double p = Control()->play_pos();
    const std::shared_ptr<Work> work = Current();
    if (!ui_->time_control_->hasFocus()) {
        // Splits a position in seconds: 3725.25 gives h 1, m 2, s 5 and ms 250. The display format
        // leaves out the hour, so this reads "02:05:250".
        const int h = std::min(static_cast<int>(p / 3600), kLastHour);
        const int m = static_cast<int>((p - 3600.0 * h) / 60);
        const int s = std::min(static_cast<int>(p - 3600.0 * h - 60.0 * m), 59);
        const int ms = static_cast<int>(static_cast<qint64>(p * 1000) % 1000);
        // The limits keep QTime valid past 24 hours: 90000 seconds gives h 23 and m 120, which is
        // cut to 59.
        shown_time_ = QTime(h, std::min(m, 59), s, ms);
        ui_->time_control_->setTime(shown_time_);
    }
    if (!ui_->beat_control->hasFocus()) {
        shown_beat_time_ = work != nullptr ? BeatControlTime(*work, work->TimeToTick(p)) : QTime(0, 0, 0, 1);
        ui_->beat_control->setTime(shown_beat_time_);
    }
    // A new position can lie under another tone, beat or tempo, so these are refreshed with it.
    RefreshTone();
    RefreshBeat();
    RefreshBpm();
}

// Encodes a tick for beat_control, with the bar as milliseconds and the beat as seconds. Take a
// bar of 1920 ticks, a unit of 480 and a tick 4400 past the start of a beat whose pos() is 4: two
// whole bars fit, the remaining 560 ticks give beat 1, and the bar is 4 + 2 + 1, so it reads "007
// | 01". Ticks before the start count as 0, and the tests for positive lengths prevent a division
// by zero.
QTime TopToolBar::BeatControlTime(const Work& work, int tick) {
    const std::shared_ptr<Beat> beat = work.GetBeatAtTick(tick);
    if (beat == nullptr) {
        return QTime(0, 0, 0, 1);
    }
    const int start = work.BeatStartTick(beat);
    const int bar_ticks = Work::BarTicks(beat);
    const int unit = Work::BeatUnitTicks(beat);
    const int bars = bar_ticks > 0 ? std::max(0, tick - start) / bar_ticks : 0;
    const int beat_in_bar = unit > 0 ? (std::max(0, tick - start) - bar_ticks * bars) / unit : 0;
    // Three digits of bar: the read-out stops at bar 999.
    return QTime(0, 0, std::min(beat_in_bar, 59), std::min(beat->pos() + bars + 1, 999));
}

void TopToolBar::RefreshBpm() {
    const std::shared_ptr<Work> work = Current();
    const std::shared_ptr<Tempo> tempo = work != nullptr ? work->TempoAt(Control()->CurrentTick()) : nullptr;
    // Focus protects only the text; whether the editor is enabled is decided anew below on each
    // call. Without a tempo it shows 120.0.
    if (!ui_->bpm_edit->hasFocus()) {
        ui_->bpm_edit->setText(BpmText(tempo != nullptr ? tempo->bpm() : 120.0));
    }
    // Playback keeps it disabled as RefreshPlayState set it.
    ui_->bpm_edit->setEnabled(work != nullptr && work->tempo_count() == 1 && !Control()->IsPlaying());
}

// One decimal, matching the editor's validator: 120 becomes "120.0".
QString TopToolBar::BpmText(double bpm) { return QString::number(bpm, 'f', 1); }

void TopToolBar::RefreshBeat() {
    if (ui_->beat_edit->hasFocus()) {
        return;
    }
    const std::shared_ptr<Work> work = Current();
    const std::shared_ptr<Beat> beat = work != nullptr ? work->GetBeatAtTick(Control()->CurrentTick()) : nullptr;
    // Without a work or a beat at this tick, 4/4 is shown.
    const QString numerator = QString::number(beat != nullptr ? beat->numerator() : 4);
    const QString denominator = QString::number(beat != nullptr ? beat->denominator() : 4);
    // Blanks pad one-digit parts to the "##/##" mask: " 4/4 ", "12/8 ".
    ui_->beat_edit->setText((numerator.size() == 1 ? QStringLiteral(" ") + numerator : numerator) +
                            QLatin1Char('/') +
                            (denominator.size() == 1 ? denominator + QStringLiteral(" ") : denominator));
}

void TopToolBar::RefreshTone() {
    const std::shared_ptr<Work> work = Current();
    const std::shared_ptr<Tone> tone = work != nullptr ? work->ToneAt(Control()->CurrentTick()) : nullptr;
    // A dash stands for no work or no tone at the current tick.
    ui_->tone_edit->setText(tone != nullptr ? tone->text() : QStringLiteral("-"));
}

// Locks the editors during playback and copies the engine's state to the buttons; setChecked()
// emits no clicked(), so ChangePlayStatus is not triggered. The tempo editor is enabled here
// without regard to the number of tempos, so RefreshBpm has to run afterwards.
void TopToolBar::RefreshPlayState() {
    const bool playing = Control()->IsPlaying();
    ui_->time_control_->setEnabled(!playing);
    ui_->beat_control->setEnabled(!playing);
    ui_->bpm_edit->setEnabled(!playing);
    ui_->play_or_pause_btn_->setChecked(playing);
    const std::shared_ptr<Work> work = Current();
    ui_->loop_btn_->setChecked(work != nullptr && work->is_loop());
}

}  // namespace quorvel
