#include "../../core/support/core_test_support.h"
#include "audio/engine_entry.h"
#include "engine_scope.h"
#include "piano_roll_fixture.h"
#include "models/service/track_module_service.h"
#include "view/piano/midi_input_op.h"
#include "view/track/track_area.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "works/bean/audio_track.h"

namespace quorvel::test {
namespace {

// The piano editor beside the track view frame (which handles the recording's
// pattern requests), with every note the keys sound written down.
class MidiInputTest : public PianoRollTest {
protected:
    void SetUp() override {
        engine = std::make_unique<EngineScope>();
        ASSERT_TRUE(engine->started());
        PianoRollTest::SetUp();
        control = Singleton<AudioControl>::Instance();
        control->SetPlayPosition(0.0, true);
        tracks = std::make_unique<TrackArea>();
        tracks->InitView();
        tracks->InitData();
        op()->SetNoteSender([this](int node, int key, bool is_on) {
            sent << QStringLiteral("%1 %2 %3").arg(is_on ? "on" : "off").arg(node).arg(key);
        });
        track->set_audio_track_id(7);
    }
    void TearDown() override {
        emit control->MidiRecordStatus(AudioControl::kRecordingStopped);
        control->set_recording(false);
        control->set_count_in(false);
        control->SetRecordTrack(nullptr);
        op()->SetNoteSender(nullptr);
        tracks.reset();
        PianoRollTest::TearDown();
        engine.reset();
    }

    MidiInputOp* op() const { return controller()->midi_input(); }
    static AudioBridge* bridge() { return Singleton<AudioBridge>::Instance(); }
    // Seconds of a tick on the work's tempo map.
    double At(int tick) const { return work->TickToTime(tick); }
    void MoveTo(int tick) { control->UpdatePosition(At(tick)); }
    void StartTake(const std::shared_ptr<Track>& record) {
        control->SetRecordTrack(record);
        control->set_recording(true);
        emit control->MidiRecordStatus(AudioControl::kRecordingStarted);
    }
    void Key(int key, int from, int to) {
        MoveTo(from);
        emit control->MidiInput(key, true);
        MoveTo(to);
        emit control->MidiInput(key, false);
    }
    QStringList Notes() const {
        QStringList notes;
        for (const auto& note : controller()->CurrentPattern()->notes()) {
            notes << QStringLiteral("%1+%2 %3 %4/%5")
                         .arg(controller()->CurrentPattern()->real_pos() + note->start())
                         .arg(note->width())
                         .arg(note->key_index())
                         .arg(note->GetLyric(), note->pronouncing());
        }
        notes.sort();
        return notes;
    }

    AudioControl* control = nullptr;
    std::unique_ptr<EngineScope> engine;
    std::unique_ptr<TrackArea> tracks;
    QStringList sent;
};

TEST_F(MidiInputTest, OutsideATakeKeysSoundOnThePianoAndTheCountInPlaysTheGuide) {
    ShowPattern(2, 960);  // 0-960 and 960-1920 at key 60
    emit control->MidiInput(64, true);
    emit control->MidiInput(64, false);
    EXPECT_EQ(sent, (QStringList{QStringLiteral("on -1 64"), QStringLiteral("off -1 64")}));

    // The count-in prepares the take: keys still only preview, the melody sounds.
    sent.clear();
    control->SetRecordTrack(track);
    control->set_count_in(true);
    emit control->MidiRecordStatus(AudioControl::kCountInStarted);
    EXPECT_TRUE(op()->take());
    MoveTo(480);
    emit control->MidiInput(67, true);
    MoveTo(700);
    MoveTo(1000);
    emit control->MidiInput(67, false);
    // The first note sounds on its track until the playhead passes its end, then the next.
    EXPECT_EQ(sent, (QStringList{QStringLiteral("on 7 60"), QStringLiteral("on -1 67"), QStringLiteral("off 7 60"),
                                 QStringLiteral("on 7 60"), QStringLiteral("off -1 67")}));
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(controller()->CurrentPattern()->notes().size(), 2);
}

TEST_F(MidiInputTest, ATakeOnAnotherTrackGetsItsOwnPatternAtThePlayhead) {
    ShowPattern(1);
    auto rap = std::make_shared<SingTrack>();
    rap->set_is_rap_track(true);
    work->AddTrack(rap);
    MoveTo(3840);
    StartTake(rap);
    ASSERT_EQ(controller()->CurrentTrack(), rap);
    const auto created = controller()->CurrentPattern();
    EXPECT_EQ(created->real_pos(), 3840);
    EXPECT_EQ(created->real_dur(), 21120);
    EXPECT_EQ(created->rap_type(), 1);
    EXPECT_EQ(rap->pattern_count(), 1);
    EXPECT_EQ(stack.count(), 1);

    // A key before the pattern is ignored.
    control->UpdatePosition(At(3000));
    emit control->MidiInput(62, true);
    EXPECT_EQ(op()->current_item(), nullptr);
}

TEST_F(MidiInputTest, NotesTakeTheExactTicksAndTapsAreDropped) {
    work->ClearTempos();
    work->AddTempo(0, 100.0f);  // 800 ticks a second: 0.06 s lies between 40 and 50 ticks
    ShowPattern(0);
    StartTake(track);
    Key(64, 1001, 1041);
    EXPECT_EQ(stack.count(), 0);
    Key(64, 2003, 2053);
    EXPECT_EQ(Notes(), QStringList{QStringLiteral("2003+50 64 啦/la")});
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.command(0)->text(), QStringLiteral("录制音符"));

    // Legato: a second key commits the first with the length it had reached.
    MoveTo(3000);
    emit control->MidiInput(60, true);
    MoveTo(3200);
    emit control->MidiInput(62, true);
    MoveTo(3500);
    emit control->MidiInput(60, false);
    emit control->MidiInput(62, false);
    EXPECT_EQ(Notes(), (QStringList{QStringLiteral("2003+50 64 啦/la"), QStringLiteral("3000+200 60 啦/la"),
                                    QStringLiteral("3200+300 62 啦/la")}));
    EXPECT_EQ(stack.count(), 3);
    // One step per note: one undo removes only the last.
    stack.undo();
    EXPECT_EQ(Notes().size(), 2);
}

TEST_F(MidiInputTest, ARecordedNoteOverwritesWhatItCoversButNotThisTakesNotes) {
    auto shown = ShowPattern(0);
    for (auto [start, end] : {std::pair{0, 960}, std::pair{1200, 1680}}) {
        auto note = std::make_shared<Note>(start, end - start, 55);
        shown->AddNote(note);
    }
    controller()->RefreshPattern(shown);
    StartTake(track);
    Key(64, 1000, 1100);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.command(0)->childCount(), 1);
    Key(67, 1500, 2000);
    ASSERT_EQ(stack.count(), 2);
    const QUndoCommand* second = stack.command(1);
    ASSERT_EQ(second->childCount(), 2);
    const auto* removal = dynamic_cast<const NoteChangedCmd*>(second->child(0));
    ASSERT_NE(removal, nullptr);
    EXPECT_TRUE(removal->is_delete());
    EXPECT_EQ(removal->note()->start(), 1200);
    EXPECT_EQ(Notes(), (QStringList{QStringLiteral("0+960 55 啦/la"), QStringLiteral("1000+100 64 啦/la"),
                                    QStringLiteral("1500+500 67 啦/la")}));
    EXPECT_TRUE(sent.contains(QStringLiteral("off 7 55")));
}

TEST_F(MidiInputTest, AHeldNotePastTheEndWidensThePatternAndTheStopCommitsIt) {
    ShowPattern(0);
    StartTake(track);
    MoveTo(20000);
    emit control->MidiInput(64, true);
    MoveTo(22000);
    sent.clear();
    control->set_recording(false);
    emit control->MidiRecordStatus(AudioControl::kRecordingStopped);
    EXPECT_FALSE(op()->take());
    EXPECT_EQ(Notes(), QStringList{QStringLiteral("20000+2000 64 啦/la")});
    EXPECT_EQ(controller()->CurrentPattern()->play_dur(), 21120 * 2);
    EXPECT_EQ(sent.first(), QStringLiteral("off 7 64"));
    stack.undo();
    EXPECT_EQ(controller()->CurrentPattern()->play_dur(), 21120);
}

// A key played more than a new pattern's length past the end (a take started
// far right of the pattern the roll shows) still lands inside the pattern.
TEST_F(MidiInputTest, ANoteFarPastTheEndWidensThePatternUntilItHoldsTheNote) {
    ShowPattern(0);
    StartTake(track);
    Key(64, 50000, 51000);
    ASSERT_EQ(Notes(), QStringList{QStringLiteral("50000+1000 64 啦/la")});
    const auto shown = controller()->CurrentPattern();
    EXPECT_EQ(shown->play_dur(), 21120 * 3);
    EXPECT_EQ(shown->real_dur(), 21120 * 3);
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(shown->play_dur(), 21120);
    EXPECT_EQ(shown->real_dur(), 21120);
}

TEST_F(MidiInputTest, WithoutASingingRecordTrackTheTakeRecordsNothing) {
    ShowPattern(0);
    auto audio = std::make_shared<AudioTrack>();
    work->AddTrack(audio);
    StartTake(audio);
    EXPECT_FALSE(op()->take());
    Key(64, 1000, 2000);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(controller()->CurrentTrack(), track);
}

// Count-in, then the take: 64 from 1.0 s to 1.5 s, 67 from 2.0 s to the stop at
// 2.4 s. Two notes at the exact ticks, two steps, and every key on the track's node.
TEST_F(MidiInputTest, RoadCountInTwoKeysStopAndUndo) {
    bridge()->AddTrack(track, true);
    const int node = track->audio_track_id();
    ShowPattern(0);
    control->SetRecordTrack(track);
    control->set_count_in(true);
    emit control->MidiRecordStatus(AudioControl::kCountInStarted);
    control->set_count_in(false);
    control->set_recording(true);
    emit control->MidiRecordStatus(AudioControl::kRecordingStarted);
    control->UpdatePosition(1.0);
    emit control->MidiInput(64, true);
    control->UpdatePosition(1.5);
    emit control->MidiInput(64, false);
    control->UpdatePosition(2.0);
    emit control->MidiInput(67, true);
    control->UpdatePosition(2.4);
    control->set_recording(false);
    emit control->MidiRecordStatus(AudioControl::kRecordingStopped);
    // 120 bpm: 960 ticks a second.
    EXPECT_EQ(Notes(), (QStringList{QStringLiteral("1920+384 67 啦/la"), QStringLiteral("960+480 64 啦/la")}));
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.command(0)->text(), QStringLiteral("录制音符"));
    EXPECT_EQ(stack.command(1)->text(), QStringLiteral("录制音符"));
    for (const QString& line : sent) {
        EXPECT_FALSE(line.contains(QStringLiteral(" -1 "))) << line.toStdString();
    }
    for (const char* key : {"64", "67"}) {
        EXPECT_TRUE(sent.contains(QStringLiteral("on %1 %2").arg(node).arg(QLatin1String(key)))) << key;
    }
    stack.undo();
    EXPECT_EQ(Notes(), QStringList{QStringLiteral("960+480 64 啦/la")});
}

// A click in the history list during a take undoes a step of another pattern,
// which the roll then shows, clearing its items: the held note, the one item
// there not in a pattern, stops sounding and is left out; the take goes on.
TEST_F(MidiInputTest, AHeldNoteIsDroppedWhenAnUndoShowsAnotherPattern) {
    const auto played_in = ShowPattern(0);
    auto other = std::make_shared<SingPattern>(30000, 21120);
    track->AddPattern(other);
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, other);
    auto edited = std::make_shared<Note>(0, 480, 60);
    emit Singleton<UndoModuleService>::Instance()->PushCommand(new NoteChangedCmd(controller(), edited));
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, played_in);
    ASSERT_EQ(stack.count(), 1);

    StartTake(track);
    MoveTo(1000);
    emit control->MidiInput(64, true);
    MoveTo(1500);
    sent.clear();
    stack.setIndex(0);
    EXPECT_EQ(controller()->CurrentPattern(), other);
    EXPECT_EQ(op()->current_item(), nullptr);
    EXPECT_EQ(sent, QStringList{QStringLiteral("off 7 64")});
    MoveTo(1800);
    emit control->MidiInput(64, false);
    EXPECT_TRUE(played_in->notes().isEmpty());
    EXPECT_EQ(stack.count(), 1);

    Key(67, 31000, 31500);
    EXPECT_EQ(Notes(), QStringList{QStringLiteral("31000+500 67 啦/la")});
    EXPECT_EQ(stack.count(), 1);  // the undone step gave way to the note's
    EXPECT_EQ(stack.command(0)->text(), QStringLiteral("录制音符"));
}

// Through the facade's own preview: the key reaches the record track's singer node.
TEST_F(MidiInputTest, ARecordedKeySoundsOnTheTracksSingerNode) {
    bridge()->AddTrack(track, true);
    ASSERT_GE(track->audio_track_id(), 0);
    ShowPattern(0);
    op()->SetNoteSender(nullptr);
    audio::SetMidiRecordMode(1);
    StartTake(track);
    float loudest = 0.0f;
    const int node = track->audio_track_id();
    QObject::connect(control, &AudioControl::RmsChanged, op(), [&](int id, float left, float right) {
        if (id == node) {
            loudest = std::max({loudest, left, right});
        }
    });
    control->set_rms_enabled(true);
    MoveTo(960);
    emit control->MidiInput(64, true);
    EXPECT_TRUE(WaitUntil([&] { return loudest > 0.0f; }, 3000));
    emit control->MidiInput(64, false);
    audio::SetMidiRecordMode(0);
    control->set_rms_enabled(false);
}

}  // namespace
}  // namespace quorvel::test
