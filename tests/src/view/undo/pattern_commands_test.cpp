/*
 * Runs the undoable pattern edits against the work model and the engine, with a fake track
 * controller recording what the view is told. A command is built on the heap, given its old and
 * new values, and pushed through the hub; the push runs its first redo and the stack then owns it.
 * The tests compare model, engine and recorder after the push and again after an undo. The shared
 * phrase starts at tick 0 with 1920 ticks of content.
 */
#include <QSignalSpy>

#include "undo_fixture.h"
#include "view/undo/command/pattern/pattern_changed_cmd.h"
#include "view/undo/command/pattern/pattern_geometry_cmd.h"
#include "view/undo/command/pattern/pattern_mute_cmd.h"
#include "view/undo/command/pattern/pattern_name_cmd.h"
#include "view/undo/command/pattern/pattern_tone_cmd.h"

namespace quorvel {
namespace {

class PatternCommandsTest : public test::UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        track = AddSingTrack();
        phrase = std::make_shared<SingPattern>(0, 1920);
        track->AddPattern(phrase);
        bridge->AddTrack(track, true);
    }

    // The old values are read from the phrase as the command is built, so push one geometry
    // command before making the next, or its undo returns to a stale shape.
    PatternGeometryCmd* Geometry(int real_pos, int real_dur, int play_pos, int play_dur) {
        auto* command = new PatternGeometryCmd(&state, phrase);
        command->SetOldValues(phrase->real_pos(), phrase->real_dur(), phrase->play_pos(), phrase->play_dur());
        command->SetNewValues(real_pos, real_dur, play_pos, play_dur);
        return command;
    }

    test::FakeTrackState state;
    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> phrase;
};

TEST_F(PatternCommandsTest, UndoingARemovalPutsTheSamePatternBackSelectedAndInTheEngine) {
    phrase->AddNote(std::make_shared<Note>(0, 480, 60));
    // Recorded as unselected first, so that the true found after the undo can only come from the
    // command putting the item back selected.
    state.items[phrase.get()] = false;
    auto* removal = new PatternChangedCmd(&state, track, phrase);
    removal->SetIsDelete(true);
    Push(removal);
    EXPECT_TRUE(track->IsEmpty());
    EXPECT_FALSE(EngineHolds(*phrase));
    EXPECT_EQ(state.items.count(phrase.get()), 0u);

    Undo();
    ASSERT_EQ(track->patterns(), (QList<std::shared_ptr<Pattern>>{phrase}));
    EXPECT_EQ(phrase->note_count(), 1);
    EXPECT_EQ(phrase->id.track_id, track->identity());
    EXPECT_TRUE(EngineHolds(*phrase));
    EXPECT_EQ(state.items.at(phrase.get()), true);
}

TEST_F(PatternCommandsTest, TheContentLengthDecidesTheCurvesTheAudibleWindowDoesNot) {
    phrase->GetCurve(1)->replace(1000, 0.4f);
    Push(Geometry(0, 1920, 0, 960));  // trim the right edge
    // The window is trimmed to 960 but the content stays at 1920 ticks, and the curve has one
    // value per tick plus the end point: 1920 + 1.
    EXPECT_EQ(phrase->GetCurve(1)->size(), 1921);
    EXPECT_FLOAT_EQ(phrase->GetCurve(1)->at(1000), 0.4f);
    EXPECT_TRUE(state.calls.contains(QStringLiteral("RefreshPatternItem")));

    Push(Geometry(0, 960, 0, 960));
    EXPECT_EQ(phrase->GetCurve(1)->size(), 961);
    // Growing the content does not bring back cut values: tick 1000 lay beyond the 960 end and now
    // reads the filler -1.
    Push(Geometry(0, 2400, 0, 960));
    EXPECT_EQ(phrase->GetCurve(1)->size(), 2401);
    EXPECT_FLOAT_EQ(phrase->GetCurve(1)->at(1000), -1.0f);
    EXPECT_TRUE(EngineHolds(*phrase));

    Undo();
    Undo();
    Undo();
    EXPECT_EQ(phrase->play_dur(), 1920);
    EXPECT_EQ(phrase->GetCurve(1)->size(), 1921);
    EXPECT_FLOAT_EQ(phrase->GetCurve(1)->at(1000), 0.4f);  // what the shorter content cut off is back
}

TEST_F(PatternCommandsTest, MovingARapPatternAcrossAKeyChangeFollowsTheNewKey) {
    track->set_is_rap_track(true);
    work->AddTone(4, QStringLiteral("D大调"));  // from bar 4, tick 7680
    auto note = std::make_shared<Note>(0, 480, 60);
    phrase->AddNote(note);
    work->UpdateRapPitches(phrase, false);
    EXPECT_EQ(note->rap_base_pitch(), 60);
    // Four 4/4 bars of 1920 ticks put the key change at 7680, just where the phrase lands. The
    // base pitch rises by the two semitones from C to D.
    Push(Geometry(7680, 1920, 0, 1920));
    EXPECT_EQ(note->rap_base_pitch(), 62);
    Undo();
    EXPECT_EQ(note->rap_base_pitch(), 60);
}

TEST_F(PatternCommandsTest, OnlyAddingOrRemovingAPatternInterruptsRendering) {
    const QString path = MakeTone(QStringLiteral("a.wav"), 2.0);
    auto audio_track = AddAudioTrack();
    bridge->AddTrack(audio_track, false);
    auto clip = std::make_shared<AudioPattern>(path, QString(), 0, 1920, 0, 1920);
    struct Row {
        const char* name;
        std::function<QUndoCommand*()> make;
        std::function<bool()> applied;
        int interruptions;
    };
    // The order matters: the add row puts the clip on its track before the mute and pitch rows
    // edit it. The lambdas delay building, so the geometry row reads its old values when its turn
    // comes.
    const Row rows[] = {
        {"add", [&] { return new PatternChangedCmd(&state, audio_track, clip); },
         [&] { return audio_track->pattern_count() == 1 && clip->id.audio_pattern_id >= 0; }, 1},
        {"geometry", [&] { return Geometry(480, 1920, 0, 1920); }, [&] { return phrase->real_pos() == 480; }, 0},
        {"name",
         [&] {
             auto* command = new PatternNameCmd(&state, phrase);
             command->SetNewValues(QStringLiteral("副歌"));
             return command;
         },
         [&] { return phrase->name() == QStringLiteral("副歌"); }, 0},
        {"mute",
         [&] {
             auto* command = new PatternMuteCmd(&state, clip);
             command->SetNewValues(true);
             return command;
         },
         [&] { return clip->is_mute(); }, 0},
        {"pitch shift",
         [&] {
             auto* command = new PatternToneCmd(&state, clip);
             command->SetNewValues(-2.0f);
             command->setText(QStringLiteral("对音频分片进行升降调"));
             return command;
         },
         [&] { return clip->rising_falling_tone() == -2.0f; }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::RenderingRequests bus;
        const int repaints = state.scene_repaints;
        Push(row.make());
        EXPECT_TRUE(row.applied());
        EXPECT_EQ(bus.Types().count(4), row.interruptions);
        // Geometry is left out because it refreshes the pattern's own item; the add row is left
        // out by its interruption count.
        if (row.interruptions == 0 && std::string(row.name) != "geometry") {
            EXPECT_EQ(state.scene_repaints, repaints + 1);
        }
    }
}

}  // namespace
}  // namespace quorvel
