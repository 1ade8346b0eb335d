// TopToolBar: the seek editors and the tempo, time-signature and key editors.
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>

#include "models/log/log_line.h"
#include "models/service/undo_module_service.h"
#include "util/beat_input.h"
#include "util/constants.h"
#include "util/singleton.h"
#include "view/common/command_keys.h"
#include "view/common/menu_set_beat.h"
#include "view/common/menu_set_tone.h"
#include "view/common/qv_toast.h"
#include "view/create/top_tool_bar.h"
#include "ui_top_tool_bar.h"
#include "view/edit/audio/audio_control.h"
#include "view/undo/command/song/song_beat_edit_command.h"
#include "view/undo/command/song/song_tempo_edit_command.h"
#include "view/undo/command/song/song_tone_edit_command.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"

namespace quorvel {

namespace {

// One edit of a song-wide list as its undo command: the list before, the edit,
// the list after, then the push.
template <typename Command, typename Capture, typename Edit>
void PushSongListEdit(Capture capture, Edit edit) {
    // The command must capture the list once on each side of the edit: with the first capture
    // after edit(), both lists would be the same and undo would change nothing. The edit has
    // already been applied when the command is pushed. It also runs inside this call, so callers
    // can pass lambdas that capture their locals by reference.
    auto* command = new Command();
    capture(command, true);
    edit();
    capture(command, false);
    emit Singleton<UndoModuleService>::Instance()->PushCommand(command);
}

// The time the position read-out's typing gives. This filter sees the focus
// leave before the editor itself does, which is when it reads digits typed
// into a section.
QTime TypedTime(QTimeEdit* field) {
    field->interpretText();
    return field->time();
}

// The bar and beat the bar|beat read-out shows, read from its sections: the
// bar lives in the milliseconds field, which reads a typed 3 as 300.
QTime TypedBarAndBeat(const QTimeEdit* field) {
    // A bar of 3 and a beat of 2 give QTime(0, 0, 2, 3), the layout of shown_beat_time_, so
    // CommitBeatControl can compare the two directly. A section whose text is no number counts as
    // 0.
    return QTime(0, 0, field->sectionText(QDateTimeEdit::SecondSection).toInt(),
                 field->sectionText(QDateTimeEdit::MSecSection).toInt());
}
}  // namespace

// Losing focus commits a typed editor, a left-button release opens a menu or explains why there is
// none, and Escape cancels. Only Escape is swallowed; the other events go on to the base class, so
// the editors still handle them.
bool TopToolBar::eventFilter(QObject* watched, QEvent* event) {
    const bool typed_editor = watched == ui_->bpm_edit || watched == ui_->time_control_ ||
                              watched == ui_->beat_control || watched == ui_->beat_edit;
    if (typed_editor && IsEscapeKey(event)) {
        // Only the key press cancels. Any other event type that IsEscapeKey matches is consumed
        // without a second cancel.
        if (event->type() == QEvent::KeyPress) {
            CancelEditor(static_cast<QWidget*>(watched));
        }
        event->accept();
        return true;
    }
    if (event->type() == QEvent::FocusOut && cancelling_editor_) {
        // Escape: nothing commits.
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == ui_->bpm_edit) {
            CommitTempo();
        } else if (watched == ui_->time_control_) {
            CommitTimeControl();
        } else if (watched == ui_->beat_control) {
            CommitBeatControl();
        } else if (watched == ui_->beat_edit) {
            // The text is read before RefreshBeat puts the song's value back in the field.
            // Disabling the field makes the next click open the menu again, since the release
            // branch below tests isEnabled().
            SetBeat(ui_->beat_edit->text());
            ui_->beat_edit->setEnabled(false);
            RefreshBeat();
        }
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The custom time signature being typed keeps its clicks.
        if (watched == ui_->beat_edit && !ui_->beat_edit->isEnabled()) {
            ShowBeatMenu();
        } else if (watched == ui_->tone_edit) {
            ShowToneMenu();
        } else if (watched == ui_->bpm_edit && !ui_->bpm_edit->isEnabled()) {
            // Event filters run before a disabled widget discards its mouse input, so a click on
            // the locked tempo field still arrives here. With no work or a single tempo nothing is
            // shown.
            const std::shared_ptr<Work> work = Current();
            if (work != nullptr && work->tempo_count() > 1) {
                ShowToast(tr("当前有多个曲速，请在曲速轨道进行修改"), kToastError);
            }
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == ui_->tool_container) {
        ClearEditorsFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// Only the first tempo is edited. RefreshBpm runs on every path, so text that is no number, or was
// clamped, does not stay in the field as typed.
void TopToolBar::CommitTempo() {
    const std::shared_ptr<Work> work = Current();
    const std::shared_ptr<Tempo> first = work != nullptr ? work->GetTempo(0) : nullptr;
    bool ok = false;
    const double typed = ui_->bpm_edit->text().toDouble(&ok);
    // A cleared field keeps the tempo rather than dropping it to the minimum;
    // a field still reading what it showed is no edit, though the tempo may
    // have a finer value than its one decimal.
    if (first != nullptr && ok && ui_->bpm_edit->text() != BpmText(first->bpm())) {
        const double v = std::clamp<double>(typed, LoadLimits::kMinBpm, LoadLimits::kMaxBpm);
        // Typing 120 over a shown 120.0 passes the text test above, but the value is equal, so no
        // undo step is pushed. The same holds for a number above the maximum when the tempo is
        // already at the maximum.
        if (!qFuzzyCompare(static_cast<float>(v), first->bpm())) {
            PushSongListEdit<SongTempoEditCommand>(&SongTempoEditCommand::CaptureTempos,
                                                   [&] { work->ModifyTempo(0, static_cast<float>(v)); });
            QV_DEBUG(LOG_CAT_CREATE) << "set cur bpm: " << v;
        }
    }
    RefreshBpm();
}

void TopToolBar::CancelEditor(QWidget* editor) {
    // clearFocus delivers FocusOut before it returns, and eventFilter reads this flag to skip the
    // commit. It must drop again right after, or later focus losses would commit nothing.
    cancelling_editor_ = true;
    editor->clearFocus();
    cancelling_editor_ = false;
    if (editor == ui_->time_control_) {
        ui_->time_control_->setTime(shown_time_);
    } else if (editor == ui_->beat_control) {
        ui_->beat_control->setTime(shown_beat_time_);
    } else if (editor == ui_->bpm_edit) {
        RefreshBpm();
    } else if (editor == ui_->beat_edit) {
        ui_->beat_edit->setEnabled(false);
        RefreshBeat();
    }
}

void TopToolBar::CommitTimeControl() {
    const QTime time = TypedTime(ui_->time_control_);
    // shown_time_ is the last value displayed, not the live position, so entering and leaving the
    // field untouched does not seek back to it.
    if (time == shown_time_) {
        return;
    }
    // The field shows no hours; the hour of the current position stays.
    const double seconds =
        3600.0 * shown_time_.hour() + time.minute() * 60 + time.second() + time.msec() / 1000.0;
    // With shown_time_ at 1:02:03 and 04:05.500 typed, seconds is 3600 + 240 + 5 + 0.5 = 3845.5.
    Control()->SetPlayPosition(seconds, false);
    QV_DEBUG(LOG_CAT_CREATE) << " time control seek pos: " << seconds;
}

void TopToolBar::CommitBeatControl() {
    const QTime time = TypedBarAndBeat(ui_->beat_control);
    const std::shared_ptr<Work> work = Current();
    if (time == shown_beat_time_ || work == nullptr) {
        return;
    }
    // The shown bar counts from 1 and BarToTick from 0, so bar 3 asks for index 2, and a typed 0
    // is held at the first bar. The beat counts from 0: beat 2 adds two units of the time
    // signature in force at that bar. With no signature found the unit is 0 and the seek goes to
    // the start of the bar.
    const int tick = work->BarToTick(std::max(0, time.msec() - 1));
    const std::shared_ptr<Beat> beat = work->GetBeatAtTick(tick);
    const int unit = beat != nullptr ? Work::BeatUnitTicks(beat) : 0;
    const double seconds = work->TickToTime(tick + unit * time.second());
    Control()->SetPlayPosition(seconds, false);
    QV_DEBUG(LOG_CAT_CREATE) << " beat control seek pos: " << seconds;
}

// Reached both from the menu's choice and from the typed field losing focus. A replaced
// denominator is reported but still applied. Choosing the signature the song already has pushes no
// undo step.
void TopToolBar::SetBeat(const QString& text) {
    const BeatInput input = ParseBeatInput(text);
    if (input.denominator_replaced) {
        ShowToast(beat_denominator_message, kToastError);
    }
    const std::shared_ptr<Work> work = Current();
    const std::shared_ptr<Beat> first = work != nullptr ? work->GetBeat(0) : nullptr;
    if (first != nullptr && (first->numerator() != input.numerator || first->denominator() != input.denominator)) {
        PushSongListEdit<SongBeatEditCommand>(&SongBeatEditCommand::CaptureBeats,
                                              [&] { work->ModifyBeat(0, input.numerator, input.denominator); });
    }
    QV_DEBUG(LOG_CAT_CREATE) << " beat edit x: " << input.numerator << " y: " << input.denominator;
}

void TopToolBar::ShowBeatMenu() {
    const std::shared_ptr<Work> work = Current();
    if (work == nullptr || work->beat_count() != 1) {
        ShowToast(tr("当前有多个拍号，请在拍号轨道进行修改"), kToastError);
        return;
    }
    auto* menu = new MenuSetBeat(this, QString());
    // show() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &MenuSetBeat::SelectBeat, this, &TopToolBar::SetBeat);
    connect(menu, &MenuSetBeat::StartCustom, this, [this] {
        // The field stays enabled only while a custom signature is typed; eventFilter disables it
        // again on focus loss and CancelEditor on Escape.
        ui_->beat_edit->setEnabled(true);
        MenuSetBeat::StartTypingIn(ui_->beat_edit);
    });
    menu->move(QCursor::pos());
    menu->show();
}

void TopToolBar::ShowToneMenu() {
    const std::shared_ptr<Work> work = Current();
    if (work == nullptr || work->tone_count() != 1) {
        ShowToast(tr("当前有多个调号，请在调号轨道进行修改"), kToastError);
        return;
    }
    auto* menu = new MenuSetTone(this, QString());
    connect(menu, &MenuSetTone::SetTone, this, [this](const QString& text) {
        // The work is fetched again when a key is picked, because exec() keeps processing events
        // and the current work may have changed since the menu opened.
        const std::shared_ptr<Work> current = Current();
        const std::shared_ptr<Tone> first = current != nullptr ? current->ToneAt(0) : nullptr;
        if (first == nullptr || text == first->text()) {
            return;
        }
        PushSongListEdit<SongToneEditCommand>(&SongToneEditCommand::CaptureTones,
                                              [&] { current->ModifyTone(0, text); });
        RefreshTone();
    });
    // exec() returns only once the menu has closed, so it can be released here; deleteLater leaves
    // the deletion to the event loop.
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

}  // namespace quorvel
