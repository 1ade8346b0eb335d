/*
 * Drives the tool bar in both directions and checks that the bar, the work and the audio control
 * agree. One way, the tests move the playhead, change the work or emit service signals and read
 * the fields and buttons; the other way, they type, click and press keys, then read the play
 * position, the work's entries and the undo commands the fixture caught. Many cases turn on when a
 * field commits: Enter or loss of focus takes a changed value, while Escape, a mere visit or
 * another work opening must leave no command. Table rows often run on one work, so a row starts
 * from the state the row before left.
 */
#include <QAction>
#include <QLabel>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimer>

#include "../common/common_widgets_test_support.h"
#include "audio/engine_hooks.h"
#include "models/service/create_module_service.h"
#include "models/service/top_bar_module_service.h"
#include "models/works/user_work_center.h"
#include "view/common/menu_set_beat.h"
#include "view/common/menu_set_tone.h"
#include "view/common/qv_toast.h"
#include "view/common/volume_set_widget.h"
#include "view/undo/command/song/song_beat_edit_command.h"
#include "view/undo/command/song/song_tempo_edit_command.h"
#include "view/undo/command/song/song_tone_edit_command.h"
#include "top_tool_bar_fixture.h"

namespace quorvel::test {
namespace {

using Toast = RecordingTopToolBar::Toast;

// Bars count from 1 and beats from 0. For 65.4321 s, 32 whole bars take 64 s, which gives bar 33;
// the remaining 1.4321 s hold two whole beats of 0.5 s, hence 033 | 02.
TEST_F(TopToolBarTest, ReadOutsFollowThePlayhead) {
    struct Row {
        double seconds;
        const char* time;
        const char* beat;
    };
    // 120 bpm 4/4: a beat is 0.5 s, a bar 2 s.
    for (const Row row : {Row{0.0, "00:00:000", "001 | 00"}, Row{0.5, "00:00:500", "001 | 01"},
                          Row{2.0, "00:02:000", "002 | 00"}, Row{65.4321, "01:05:432", "033 | 02"}}) {
        control->UpdatePosition(row.seconds);
        EXPECT_EQ(TimeEdit("time_control_")->text(), QString::fromUtf8(row.time)) << row.seconds;
        EXPECT_EQ(TimeEdit("beat_control")->text(), QString::fromUtf8(row.beat)) << row.seconds;
    }
    EXPECT_EQ(Edit("bpm_edit")->text(), QStringLiteral("120.0"));
    // displayText() keeps the padding around the slash, so 4/4 and 12/8 both take five characters;
    // the tests that read text() get the bare 3/4.
    EXPECT_EQ(Edit("beat_edit")->displayText(), QStringLiteral(" 4/4 "));
    EXPECT_EQ(Child<QLabel>("tone_edit")->text(), QStringLiteral("C"));

    // The work is changed directly, past the bar, so a position update follows before the field is
    // read again.
    work->ModifyBeat(0, 12, 8);
    control->UpdatePosition(0.0);
    EXPECT_EQ(Edit("beat_edit")->displayText(), QStringLiteral("12/8 "));
}

// With no tempo, beat or key entry the bar falls back to 120 bpm and 4/4, while the key has no
// default and shows a dash. At 120 bpm, 0.25 s is half a beat, so the position still reads bar 1,
// beat 0.
TEST_F(TopToolBarTest, AWorkWithoutSongEntriesShowsDefaults) {
    auto bare = std::make_shared<Work>();
    bare->set_duration(1920);
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, bare);
    control->UpdatePosition(0.25);
    EXPECT_EQ(Edit("bpm_edit")->text(), QStringLiteral("120.0"));
    EXPECT_EQ(Edit("beat_edit")->displayText(), QStringLiteral(" 4/4 "));
    EXPECT_EQ(Child<QLabel>("tone_edit")->text(), QStringLiteral("-"));
    EXPECT_EQ(TimeEdit("beat_control")->text(), QStringLiteral("001 | 00"));
}

// The position is 1 h 2 min 5.4321 s, but the field shows neither the hour nor the last decimal.
// Committing the shown text on leaving would therefore move the playhead, to 125.432 s if the hour
// were lost as well.
TEST_F(TopToolBarTest, LeavingTheTimeFieldUnchangedNeverMovesThePlayhead) {
    // At 960 ticks per second (120 bpm) this is about 5208 s, long enough for positions past the
    // first hour.
    work->set_duration(5000000);
    control->SetPlayPosition(3725.4321, false);
    EXPECT_EQ(TimeEdit("time_control_")->text(), QStringLiteral("02:05:432"));
    for (const char* name : {"time_control_", "beat_control"}) {
        TimeEdit(name)->setFocus();
        Edit("bpm_edit")->setFocus();
        EXPECT_DOUBLE_EQ(control->play_pos(), 3725.4321) << name;
    }
}

// The hour is not visible in the field, yet a typed position has to keep it: 10 min 30.25 s
// entered while the playhead is in the second hour lands at 4230.25 s, not at 630.25 s.
TEST_F(TopToolBarTest, TypedPositionsSeekWithinTheCurrentHour) {
    work->set_duration(5000000);
    control->SetPlayPosition(3725.0, false);
    QTimeEdit* time = TimeEdit("time_control_");
    time->setFocus();
    time->setTime(QTime(1, 10, 30, 250));
    QTest::keyClick(time, Qt::Key_Return);
    // Enter both commits the value and gives up the focus.
    EXPECT_FALSE(time->hasFocus());
    EXPECT_DOUBLE_EQ(control->play_pos(), 3600 + 630.25);

    // Bar 3, beat 2 at 120 bpm 4/4: 4 s + 1 s.
    QTimeEdit* beat = TimeEdit("beat_control");
    beat->setFocus();
    // The beat field is a QTimeEdit in which the seconds carry the beat, counted from 0, and the
    // milliseconds carry the bar, counted from 1. QTime(0, 0, 2, 3) is thus bar 3, beat 2: two
    // bars of 2 s plus two beats of 0.5 s.
    beat->setTime(QTime(0, 0, 2, 3));
    QTest::keyClick(beat, Qt::Key_Enter);
    EXPECT_DOUBLE_EQ(control->play_pos(), 5.0);
    EXPECT_EQ(time->text(), QStringLiteral("00:05:000"));
}

// Digits typed into a section and ended by Enter or by leaving the field seek
// to what the field then shows, though the field reads them only once left.
TEST_F(TopToolBarTest, TypedDigitsSeekToWhatTheFieldShows) {
    work->set_duration(5000000);
    const struct {
        const char* field;
        QDateTimeEdit::Section section;
        const char* digits;
        bool by_enter;
        double seconds;
        const char* time;
    } cases[] = {
        {"time_control_", QDateTimeEdit::SecondSection, "7", true, 7.0, "00:07:000"},
        {"time_control_", QDateTimeEdit::MinuteSection, "1", false, 60.0, "01:00:000"},
        // Bar 3 at 120 bpm 4/4.
        {"beat_control", QDateTimeEdit::MSecSection, "3", true, 4.0, "00:04:000"},
    };
    for (const auto& c : cases) {
        // Back to zero before each case, so that the sections not typed into add nothing to the
        // expected position.
        control->SetPlayPosition(0.0, false);
        QTimeEdit* field = TimeEdit(c.field);
        field->setFocus();
        field->setSelectedSection(c.section);
        QTest::keyClicks(field, QString::fromLatin1(c.digits));
        if (c.by_enter) {
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            // Moving the focus to another field is the second way to commit, and it must seek just
            // as Enter does.
            Edit("bpm_edit")->setFocus();
        }
        EXPECT_FALSE(field->hasFocus()) << c.field << ' ' << c.digits;
        EXPECT_DOUBLE_EQ(control->play_pos(), c.seconds) << c.field << ' ' << c.digits;
        EXPECT_EQ(TimeEdit("time_control_")->text(), QString::fromLatin1(c.time)) << c.field << ' ' << c.digits;
    }
}

// The accepted range is 30 to 400 bpm: 500 becomes 400 and 25 becomes 30. The third row types the
// 30 that the second row left, so it pushes nothing; the rows depend on their order.
TEST_F(TopToolBarTest, TempoFieldClampsAndPushesOneCommandPerChange) {
    struct Row {
        const char* typed;
        bool by_enter;
        float tempo;
        int commands;
        const char* shown;
    };
    int expected_commands = 0;
    for (const Row row : {Row{"500", true, 400.0f, 1, "400.0"}, Row{"25", false, 30.0f, 1, "30.0"},
                          Row{"30", true, 30.0f, 0, "30.0"}, Row{"", false, 30.0f, 0, "30.0"}}) {
        QLineEdit* bpm = Edit("bpm_edit");
        Type(bpm, QString::fromUtf8(row.typed));
        if (row.by_enter) {
            QTest::keyClick(bpm, Qt::Key_Return);
        } else {
            TimeEdit("time_control_")->setFocus();
        }
        // The caught commands are not cleared between rows, so the expected count adds up as well.
        expected_commands += row.commands;
        EXPECT_FALSE(bpm->hasFocus()) << row.typed;
        EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), row.tempo) << row.typed;
        EXPECT_EQ(PushedOf<SongTempoEditCommand>(), expected_commands) << row.typed;
        EXPECT_EQ(bpm->text(), QString::fromUtf8(row.shown)) << row.typed;
    }
    // Counts commands of every type, so an extra command of another kind would show up here.
    EXPECT_EQ(pushed.size(), 2u);
}

// A tempo finer than the field's one decimal (typed in the tap-tempo dialog, or
// read from a file) stays as it is when the field is only visited: Enter, a
// click elsewhere or the play button leave it without a step.
TEST_F(TopToolBarTest, VisitingTheTempoFieldKeepsAFinerTempo) {
    // Set directly in the work, past the field, hence the RefreshBpm. The field rounds 128.25 to
    // 128.3, so a commit of the shown text would change the tempo and push a command.
    work->ModifyTempo(0, 128.25f);
    bar->RefreshBpm();
    QLineEdit* bpm = Edit("bpm_edit");
    ASSERT_EQ(bpm->text(), QStringLiteral("128.3"));
    const std::function<void()> leaves[] = {
        [bpm] { QTest::keyClick(bpm, Qt::Key_Return); },
        [this] { TimeEdit("time_control_")->setFocus(); },
        [this] {
            // The first click starts playback, during which the tempo field is disabled; the
            // second pauses again so that the field can be edited afterwards.
            QTest::mouseClick(Button("play_or_pause_btn_"), Qt::LeftButton);
            QTest::mouseClick(Button("play_or_pause_btn_"), Qt::LeftButton);
        },
    };
    for (const auto& leave : leaves) {
        QTest::mouseClick(bpm, Qt::LeftButton);
        ASSERT_TRUE(bpm->hasFocus());
        leave();
        EXPECT_FALSE(bpm->hasFocus());
        EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), 128.25f);
        EXPECT_EQ(bpm->text(), QStringLiteral("128.3"));
    }
    EXPECT_TRUE(pushed.empty());
    // A typed tempo is still taken.
    Type(bpm, QStringLiteral("128.5"));
    QTest::keyClick(bpm, Qt::Key_Return);
    EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), 128.5f);
    EXPECT_EQ(PushedOf<SongTempoEditCommand>(), 1);
}

// A value being typed when another work opens (Ctrl+N takes no focus) was meant
// for the work it was typed in: the fields drop it and show the new work's
// values, and leaving them afterwards changes nothing.
TEST_F(TopToolBarTest, AnotherWorkOpenedDropsWhatWasBeingTyped) {
    // Assigns the fixture's own work member, so the checks after a call read the work just opened.
    // Events are processed before returning, which lets queued updates reach the fields.
    const auto open_work = [this](float bpm) {
        work = std::make_shared<Work>();
        work->AddTempo(0, bpm);
        work->AddBeat(0, 3, 4);
        work->AddTone(0, QStringLiteral("C"));
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
        QCoreApplication::processEvents();
    };
    QLineEdit* bpm = Edit("bpm_edit");
    Type(bpm, QStringLiteral("90"));
    open_work(100.0f);
    EXPECT_FALSE(bpm->hasFocus());
    EXPECT_EQ(bpm->text(), QStringLiteral("100.0"));
    EXPECT_EQ(Edit("beat_edit")->text(), QStringLiteral("3/4"));

    QLineEdit* beat = Edit("beat_edit");
    // The same rule for the custom time signature, where dropping the input also means that the
    // field is disabled again.
    StartCustomBeat();
    ASSERT_TRUE(beat->hasFocus());
    Type(beat, QStringLiteral("5/8"));
    open_work(110.0f);
    EXPECT_FALSE(beat->hasFocus());
    EXPECT_FALSE(beat->isEnabled());
    EXPECT_EQ(beat->text(), QStringLiteral("3/4"));

    // Moves the focus once more after the switch; a leftover value would be committed here, into
    // the new work.
    TimeEdit("time_control_")->setFocus();
    EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), 110.0f);
    EXPECT_EQ(work->GetBeat(0)->numerator(), 3);
    // Neither the abandoned 90 nor the abandoned 5/8 may have become a command, for the old work
    // or for the new one.
    EXPECT_TRUE(pushed.empty());
}

// Escape in any typed field: the value it showed, no step and no seek, and the
// window's own Escape (取消选择) does not act meanwhile.
TEST_F(TopToolBarTest, EscapeInAFieldKeepsItsValueWithoutAStepOrASeek) {
    work->set_duration(5000000);
    control->SetPlayPosition(5.0, false);
    int window_escapes = 0;
    // Counts each Escape that gets through to the window. It lives on the stack and dies before
    // TearDown deletes the bar, so its parent does not delete it a second time.
    QShortcut deselect(QKeySequence::Cancel, bar.get());
    QObject::connect(&deselect, &QShortcut::activated, [&window_escapes] { ++window_escapes; });
    const struct {
        const char* name;
        std::function<void(QWidget*)> type;
        const char* shown;
    } cases[] = {
        {"bpm_edit", [](QWidget* w) { Type(w, QStringLiteral("200")); }, "120.0"},
        {"time_control_",
         [](QWidget* w) {
             w->setFocus();
             static_cast<QTimeEdit*>(w)->setTime(QTime(0, 1, 0, 0));
         },
         "00:05:000"},
        {"beat_control",
         [](QWidget* w) {
             w->setFocus();
             // Bar 7, beat 1 would be 12.5 s if it were committed. The field has to return to 003
             // | 02, which is 5 s: two full bars and two beats.
             static_cast<QTimeEdit*>(w)->setTime(QTime(0, 0, 1, 7));
         },
         "003 | 02"},
    };
    for (const auto& c : cases) {
        QWidget* field = Child<QWidget>(c.name);
        // Comparing with a std::string compares the characters, not the pointers. The two branches
        // are needed because QLineEdit and QTimeEdit have no common base with text().
        const QString before = c.name == std::string("bpm_edit") ? Edit(c.name)->text() : TimeEdit(c.name)->text();
        EXPECT_EQ(before, QString::fromLatin1(c.shown)) << c.name;
        c.type(field);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(field->hasFocus()) << c.name;
        const QString after = c.name == std::string("bpm_edit") ? Edit(c.name)->text() : TimeEdit(c.name)->text();
        EXPECT_EQ(after, before) << c.name;
    }
    // The custom time signature, opened from its menu.
    QLineEdit* beat = Edit("beat_edit");
    const QString beat_before = beat->text();
    StartCustomBeat();
    ASSERT_TRUE(beat->hasFocus());
    Type(beat, QStringLiteral("3/8"));
    QTest::keyClick(beat, Qt::Key_Escape);
    EXPECT_FALSE(beat->isEnabled());
    EXPECT_EQ(beat->text(), beat_before);

    EXPECT_DOUBLE_EQ(control->play_pos(), 5.0);
    EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), 120.0f);
    EXPECT_EQ(work->GetBeat(0)->numerator(), 4);
    EXPECT_TRUE(pushed.empty());
    // Four fields were left by Escape, and none of the key presses may have triggered the
    // shortcut.
    EXPECT_EQ(window_escapes, 0);
}

// With a second tempo entry the single field cannot stand for the whole work, so it is disabled. A
// click on the disabled field must still be noticed, since it is what brings up the error toast.
TEST_F(TopToolBarTest, SeveralTempoEntriesAreEditedOnTheirLaneOnly) {
    work->AddTempo(1920, 90.0f);
    control->UpdatePosition(0.0);
    QLineEdit* bpm = Edit("bpm_edit");
    EXPECT_FALSE(bpm->isEnabled());
    QTest::mouseClick(bpm, Qt::LeftButton);
    ASSERT_EQ(bar->toasts.size(), 1u);
    EXPECT_EQ(bar->toasts[0], (Toast{kToastError, QStringLiteral("当前有多个曲速，请在曲速轨道进行修改")}));
    EXPECT_TRUE(pushed.empty());
}

// The numerator is held between 1 and 32 without a word, so 40/8 gives 32/8 and 0/4 gives 1/4. A
// denominator outside 1, 2, 4, 8 and 16 brings the error toast, and 3/3 ends as 3/4.
TEST_F(TopToolBarTest, CustomTimeSignatureFollowsTheInputRule) {
    struct Row {
        const char* typed;
        int numerator;
        int denominator;
        bool toast;
    };
    for (const Row row : {Row{"3/3", 3, 4, true}, Row{"40/8", 32, 8, false}, Row{"0/4", 1, 4, false}}) {
        // The whole toast list is compared below, so toasts from the row before must not remain.
        bar->toasts.clear();
        QLineEdit* beat = Edit("beat_edit");
        ASSERT_FALSE(beat->isEnabled());
        // The field is disabled until the menu's custom entry is chosen, and it locks again once
        // the value is committed.
        StartCustomBeat();
        ASSERT_TRUE(beat->isEnabled());
        ASSERT_TRUE(beat->hasFocus());
        Type(beat, QString::fromUtf8(row.typed));
        QTest::keyClick(beat, Qt::Key_Return);

        EXPECT_FALSE(beat->isEnabled()) << row.typed;
        EXPECT_EQ(work->GetBeat(0)->numerator(), row.numerator) << row.typed;
        EXPECT_EQ(work->GetBeat(0)->denominator(), row.denominator) << row.typed;
        const std::vector<Toast> toasts = row.toast
            ? std::vector<Toast>{{kToastError, QStringLiteral("只支持1、2、4、8、16哦~")}}
            : std::vector<Toast>{};
        EXPECT_EQ(bar->toasts, toasts) << row.typed;
    }
    EXPECT_EQ(PushedOf<SongBeatEditCommand>(), 3);

    // An unchanged signature is no edit.
    bar->SetBeat(QStringLiteral(" 1/4 "));
    EXPECT_EQ(pushed.size(), 3u);

    // A person types the new signature straight after choosing 自定义, with no
    // selecting first: what they type replaces the shown one.
    QLineEdit* beat = Edit("beat_edit");
    // Type() is avoided on purpose here, because its Ctrl+A would hide whether the field selects
    // its old text by itself.
    StartCustomBeat();
    QTest::keyClicks(beat, QStringLiteral("3/8"));
    QTest::keyClick(beat, Qt::Key_Return);
    EXPECT_EQ(work->GetBeat(0)->numerator(), 3);
    EXPECT_EQ(work->GetBeat(0)->denominator(), 8);
    EXPECT_EQ(PushedOf<SongBeatEditCommand>(), 4);
}

// Chooses the current key first and a different one second; only the second may push a command, so
// the totals are one, not two.
TEST_F(TopToolBarTest, KeyMenuPushesOnlyAChangedKey) {
    const QString other = MenuSetTone::ToneNames().at(2);
    ASSERT_NE(other, QStringLiteral("C"));
    for (const QString& choice : {QStringLiteral("C"), other}) {
        // Queued before the click, because the menu exists only once the click has opened it. The
        // lambda refers to the loop variable, so it has to run before this round ends. It also
        // closes the menu, whether or not an action matched.
        QTimer::singleShot(0, [&] {
            auto* menu = bar->findChild<MenuSetTone*>();
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                if (action->text() == choice) {
                    action->trigger();
                }
            }
            menu->close();
        });
        QTest::mouseClick(Child<QLabel>("tone_edit"), Qt::LeftButton);
        test::RunDeferredDeletes();
    }
    EXPECT_EQ(PushedOf<SongToneEditCommand>(), 1);
    EXPECT_EQ(pushed.size(), 1u);
    EXPECT_EQ(work->ToneAt(0)->text(), other);
    EXPECT_EQ(Child<QLabel>("tone_edit")->text(), other);

    // A second key entry turns the click into an error toast. No timer is queued this time, since
    // no menu is expected that would need closing.
    work->AddTone(4, QStringLiteral("D"));
    QTest::mouseClick(Child<QLabel>("tone_edit"), Qt::LeftButton);
    EXPECT_EQ(bar->toasts.back(), (Toast{kToastError, QStringLiteral("当前有多个调号，请在调号轨道进行修改")}));
}

// Stop has two meanings: on a paused control it leaves the playhead at 5 s, while on a playing one
// it ends playback and returns to 0.
TEST_F(TopToolBarTest, StopKeepsAPausedPositionAndReturnsAPlayingOneToTheStart) {
    control->SetPlayPosition(5.0, false);
    Button("stop_btn_")->click();
    EXPECT_DOUBLE_EQ(control->play_pos(), 5.0);

    QTest::keyClick(bar.get(), Qt::Key_Space);
    ASSERT_TRUE(control->IsPlaying());
    EXPECT_TRUE(Button("play_or_pause_btn_")->isChecked());
    EXPECT_FALSE(TimeEdit("time_control_")->isEnabled());
    EXPECT_FALSE(Edit("bpm_edit")->isEnabled());
    RenderingRequests::Answer(1);  // the parameters are in; the playhead may move
    // Created after playback has begun, so the single signal it may catch is the one from
    // stopping, with false as its argument.
    QSignalSpy play_state(control, &AudioControl::PlayStateChanged);
    Button("stop_btn_")->click();
    EXPECT_FALSE(control->IsPlaying());
    EXPECT_FALSE(control->IsEnginePlaying());
    EXPECT_DOUBLE_EQ(control->play_pos(), 0.0);
    ASSERT_EQ(play_state.count(), 1);
    EXPECT_FALSE(play_state.at(0).at(0).toBool());
    EXPECT_FALSE(Button("play_or_pause_btn_")->isChecked());
    EXPECT_TRUE(TimeEdit("time_control_")->isEnabled());
    EXPECT_TRUE(Edit("bpm_edit")->isEnabled());
}

// Locates 3 s, plays on to 7 s, pauses and plays again. With the work's last-play flag off,
// playback resumes at 7 s; with it on, it goes back to the located 3 s.
TEST_F(TopToolBarTest, PlayResumesWherePausedOrAtTheLastLocatedPosition) {
    for (const bool last_play : {false, true}) {
        work->set_is_last_play(last_play);
        control->SetPlayPosition(3.0, false);
        QPushButton* play = Button("play_or_pause_btn_");
        play->click();
        RenderingRequests::Answer(1);
        control->UpdatePosition(7.0);  // played on
        play->click();
        ASSERT_FALSE(control->IsPlaying());
        play->click();
        EXPECT_DOUBLE_EQ(control->play_pos(), last_play ? 3.0 : 7.0) << last_play;
        // Pauses again and answers the rendering, so that the next round starts from a control at
        // rest.
        play->click();
        RenderingRequests::Answer(1);
    }
}

// The play button is a toggle, so a device command may click it only if the state really changes.
// Play sent twice without this rule would pause; here it gives one click.
TEST_F(TopToolBarTest, MachineControlFromADeviceDrivesTheTransport) {
    QSignalSpy record_clicks(Button("record_midi_btn_"), &QPushButton::clicked);
    QSignalSpy play_clicks(Button("play_or_pause_btn_"), &QPushButton::clicked);
    emit control->MidiControl(9);  // pause while paused
    EXPECT_EQ(play_clicks.count(), 0);
    emit control->MidiControl(2);
    EXPECT_TRUE(control->IsPlaying());
    emit control->MidiControl(2);  // play while playing
    EXPECT_EQ(play_clicks.count(), 1);
    emit control->MidiControl(9);
    EXPECT_FALSE(control->IsPlaying());

    // The recording flag is set directly, without the button. A strobe while recording and an exit
    // while not recording both ask for the state already there, so neither may click the record
    // button.
    control->set_recording(true);
    emit control->MidiControl(6);  // record strobe while recording
    EXPECT_EQ(record_clicks.count(), 0);
    control->set_recording(false);
    emit control->MidiControl(7);  // record exit while not recording
    EXPECT_EQ(record_clicks.count(), 0);
}

TEST_F(TopToolBarTest, RecordingNeedsATargetTrack) {
    // Both probes answer no, so neither the track view nor the piano side names a target and the
    // choice rests on the sing tracks alone.
    control->SetTrackRecordProbe([] { return false; });
    control->SetPianoRecordProbe([] { return false; });
    // Two sing tracks leave the target ambiguous: the button springs back, recording does not
    // start and an error toast appears. With one of them removed, the remaining track is taken
    // without asking.
    AddSingTrack();
    AddSingTrack();
    QPushButton* record = Button("record_midi_btn_");
    record->click();
    EXPECT_FALSE(record->isChecked());
    EXPECT_FALSE(control->IsRecordingActive());
    ASSERT_EQ(bar->toasts.size(), 1u);
    EXPECT_EQ(bar->toasts[0], (Toast{kToastError, QStringLiteral("未选择有效录制轨道")}));

    work->RemoveTrack(work->GetSingTracks().last());
    QTest::keyClick(bar.get(), Qt::Key_0);
    EXPECT_TRUE(control->IsRecordingActive());
    EXPECT_EQ(control->record_track(), work->GetSingTracks().first());
    EXPECT_TRUE(control->IsPlaying());  // the count-in plays
    // The same key ends the recording, even during the count-in, and playback stops with it.
    QTest::keyClick(bar.get(), Qt::Key_0);
    EXPECT_FALSE(control->IsRecordingActive());
    EXPECT_FALSE(record->isChecked());
    EXPECT_FALSE(control->IsPlaying());
    // Takes the test's probes out of the control again.
    control->SetTrackRecordProbe(nullptr);
    control->SetPianoRecordProbe(nullptr);
}

// The loop switch is kept in the work and the metronome switch in the control, so each is checked
// where it is stored.
TEST_F(TopToolBarTest, LoopAndMetronomeSwitches) {
    Button("loop_btn_")->click();
    EXPECT_TRUE(work->is_loop());
    Button("metronome_btn")->click();
    EXPECT_TRUE(control->IsMetronomeOn());
    Button("metronome_btn")->click();
    EXPECT_FALSE(control->IsMetronomeOn());
    Button("loop_btn_")->click();
    EXPECT_FALSE(work->is_loop());
}

TEST_F(TopToolBarTest, AMetronomeSwitchedOnDuringTheCountInStaysOnWhenRecordingBegins) {
    AddSingTrack();
    // At 400 bpm a beat lasts 0.15 s, so two 4/4 bars of eight beats take 1.2 s.
    work->ModifyTempo(0, 400.0f);  // the engine counts the two bars in within 1.2 s
    QPushButton* metronome = Button("metronome_btn");
    QTest::keyClick(bar.get(), Qt::Key_0);
    ASSERT_TRUE(control->count_in());
    metronome->click();
    // Waits on the running engine, which ends the count-in by itself; the 8 s are an upper limit,
    // not a delay.
    ASSERT_TRUE(WaitUntil([&] { return control->recording(); }, 8000));
    EXPECT_TRUE(metronome->isChecked());
    EXPECT_TRUE(control->IsMetronomeOn());
    // Button, control and engine each hold this state, and all three have to agree after the
    // switch from count-in to recording.
    EXPECT_TRUE(context->getMetronome()->isEnabled());

    QTest::keyClick(bar.get(), Qt::Key_0);
    EXPECT_FALSE(control->IsRecordingActive());
    EXPECT_TRUE(control->IsMetronomeOn());  // the end of the recording leaves it as well
    metronome->click();
    EXPECT_FALSE(control->IsMetronomeOn());
}

TEST_F(TopToolBarTest, APlayingPluginTakesOverTheTransport) {
    work->set_is_loop(true);
    // The loop flag was set directly in the work, so the bar loads its state again before the
    // plugin connects.
    bar->InitData();
    // The connection is reported before the plugin plays, and the way back runs in reverse: stop,
    // then disconnect. Playing takes the loop off and disables the four transport buttons, which
    // have to be usable again at the end.
    audio::PluginConnectionCallback(true);
    audio::PluginPlayCallback();
    EXPECT_FALSE(work->is_loop());
    EXPECT_FALSE(Button("loop_btn_")->isChecked());
    for (const char* name : {"play_or_pause_btn_", "stop_btn_", "record_midi_btn_", "loop_btn_"}) {
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    }
    audio::PluginStopCallback();
    audio::PluginConnectionCallback(false);
    for (const char* name : {"play_or_pause_btn_", "stop_btn_", "record_midi_btn_", "loop_btn_"}) {
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    }
}

TEST_F(TopToolBarTest, MasterLevelsReachTheFaderInItsSlot) {
    EXPECT_EQ(fader->parentWidget(), Child<QWidget>("mixer_level"));
    // The engine's own reports are for another test.
    control->set_rms_enabled(false);
    // Reports already under way get 50 ms to arrive and are then cleared, so only the two signals
    // emitted below can count.
    QTest::qWait(50);
    levels.clear();
    const int master = bridge->MasterNodeId();
    // A level from any other node must not move the master fader. Of the two signals only the
    // second gets through, and 0.25 and 0.5 are exact as floats, so the pair can be compared
    // directly.
    emit control->RmsChanged(master + 1000, 0.9f, 0.9f);
    emit control->RmsChanged(master, 0.25f, 0.5f);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0], std::make_pair(0.25f, 0.5f));
}

TEST_F(TopToolBarTest, TheProgramsLevelSlotHoldsTheMasterFader) {
    // The fixture's bar holds a plain widget as its fader: the real level seam
    // would write into it as into a fader.
    bar.reset();
    TopBarSeams::Get() = saved_bar_seams;
    // Built after the program's own seams are back, so InitView creates the real fader.
    RecordingTopToolBar own;
    own.InitView();
    auto* master = own.findChild<VolumeSetWidget*>();
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(master->is_master());
    EXPECT_EQ(master->parentWidget()->objectName(), QStringLiteral("mixer_level"));
    // Sends a level through the real seam into the real fader. There is no value to compare; the
    // call only has to go through.
    emit control->RmsChanged(bridge->MasterNodeId(), 0.5f, 0.5f);
}

// Each control is checked both ways: a click has to reach its service, and a signal from a service
// has to show on the control.
TEST_F(TopToolBarTest, DockSwitchesAndUndoButtonsFollowTheirHubs) {
    auto* create = Singleton<CreateModuleService>::Instance();
    QSignalSpy singer_dock(create, &CreateModuleService::SnShowOrHideSingerDock);
    QCheckBox* singer = Child<QCheckBox>("singer_widget_switch_");
    QTest::mouseClick(singer, Qt::LeftButton);
    ASSERT_EQ(singer_dock.count(), 1);  // connected by name once
    EXPECT_TRUE(singer_dock.at(0).at(0).toBool());
    emit Singleton<TopBarModuleService>::Instance()->SingerDockShowOrHide(false);
    EXPECT_FALSE(singer->isChecked());

    QPushButton* undo = Button("undo_btn_");
    EXPECT_FALSE(undo->isEnabled());
    emit Singleton<UndoModuleService>::Instance()->CanUndoChanged(true);
    QSignalSpy undos(Singleton<UndoModuleService>::Instance(), &UndoModuleService::Undo);
    undo->click();
    EXPECT_EQ(undos.count(), 1);
    EXPECT_FALSE(Button("material_btn")->isVisibleTo(bar.get()));  // no rap singer

    // The tempo icon opens the tap-tempo dialog once it exists.
    Button("pushButton")->click();
    QWidget* speed_dialog_parent = nullptr;
    // The lambda writes to a local of this test; TearDown puts the saved dialog seams back, so it
    // does not stay behind.
    DialogSeams::Get().show_manual_speed_test = [&](QWidget* parent, bool) { speed_dialog_parent = parent; };
    Button("pushButton")->click();
    EXPECT_EQ(speed_dialog_parent, bar.get());
}

}  // namespace
}  // namespace quorvel::test
