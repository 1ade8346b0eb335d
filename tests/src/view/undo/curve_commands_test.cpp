/*
 * Checks the undo commands that write curves, rap pitches and vibrato, and the conversion of a
 * volume curve into gains for the engine. Each command is pushed, which applies it, and is then
 * undone and redone while the pattern's own data is read back. A fake piano roll stands in for the
 * editor and counts repaints. The pattern's dirty flag tells whether an edit asks for a new
 * rendering, so tests reset it just before the step they measure. A curve value of -1 means that
 * nothing is drawn at that tick.
 */
#include <QGraphicsScene>
#include <QSignalSpy>

#include "undo_fixture.h"
#include "view/undo/command/params/curve_edit_command.h"
#include "view/undo/command/params/rap_ctrl_command.h"
#include "view/undo/command/params/segment_command.h"
#include "view/undo/command/params/vibrato_edit_command.h"
#include "view/edit/audio/volume_curve_update.h"
#include "works/bean/vibrato.h"

namespace quorvel {
namespace {

// Index of the volume curve in GetCurve and in the curve commands.
constexpr int kVolume = 2;

// A singing pattern of 1 s of content starting at 1 s (120 bpm: 960 ticks per second).
class CurveCommandsTest : public test::UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        track = AddSingTrack();
        pattern = std::make_shared<SingPattern>(960, 960);
        track->AddPattern(pattern);
        piano.track = track;
        piano.pattern = pattern;
    }

    // The old values are read from the curve at the time of the call, so a stroke has to be built
    // right before it is pushed. Near the end mid() returns fewer values than the stroke has: the
    // curve holds 961 points, so 20 values from 950 find only 11 old ones. The caller passes the
    // command on to Push.
    CurveEditCommand* VolumeStroke(int start, QList<float> values) {
        const QList<float> old_values = pattern->GetCurve(kVolume)->mid(start, values.size());
        return new CurveEditCommand(&piano, pattern, start, kVolume, old_values, std::move(values));
    }

    test::FakePianoState piano;
    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> pattern;
};

// At 960 ticks per second one gain covers 9.6 ticks, so one second gives 100 gains. Tick 240 is
// 250 ms, which makes gain 25 the first silent one, and tick 480 is 500 ms, gain 50. A drawn 0
// must stay 0, whereas an undrawn -1 becomes the neutral gain 1.
TEST_F(CurveCommandsTest, TheEngineGetsOneGainPerTenMillisecondsWithDrawnSilenceKept) {
    QList<float>& curve = *pattern->GetCurve(kVolume);
    std::fill(curve.begin(), curve.begin() + 240, 1.5f);        // 0 .. 250 ms
    std::fill(curve.begin() + 240, curve.begin() + 480, 0.0f);  // 250 .. 500 ms: drawn silence
    const VolumeCurveUpdate whole = VolumeCurveUpdate::ForRange(*work, *pattern, 0, 960);
    EXPECT_EQ(whole.index, 0);
    ASSERT_EQ(whole.gains.size(), 100u);
    EXPECT_FLOAT_EQ(whole.gains[0], 1.5f);
    EXPECT_FLOAT_EQ(whole.gains[24], 1.5f);
    EXPECT_FLOAT_EQ(whole.gains[25], 0.0f);
    EXPECT_FLOAT_EQ(whole.gains[49], 0.0f);
    EXPECT_FLOAT_EQ(whole.gains[50], 1.0f);  // unset

    // Index counts from the start of the pattern, not of the work: tick 480 gives 50 although the
    // pattern itself begins at one second. The 96 ticks last 100 ms, hence 10 gains.
    const VolumeCurveUpdate tail = VolumeCurveUpdate::ForRange(*work, *pattern, 480, 96);
    EXPECT_EQ(tail.index, 50);
    EXPECT_EQ(tail.gains.size(), 10u);
}

// The content is 960 ticks long, so 950 plus 20 values writes only ticks 950 .. 959, and a start
// at 961 writes nothing. Strokes of one or five ticks are shorter than one 10 ms gain and must
// still be kept.
TEST_F(CurveCommandsTest, StrokesAreClippedToTheContentAndShortOnesSurviveUndoAndRedo) {
    struct Row {
        const char* name;
        int start;
        int count;
        int written;
    };
    const Row rows[] = {
        {"a 5-tick stroke", 100, 5, 5},
        {"one tick", 0, 1, 1},
        {"across the content end", 950, 20, 10},
        {"beyond the content end", 961, 4, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<float>& curve = *pattern->GetCurve(kVolume);
        // Back to undrawn, so that the values of 0.5 counted below come from this row's stroke
        // alone.
        std::fill(curve.begin(), curve.end(), -1.0f);
        auto* stroke = VolumeStroke(row.start, QList<float>(row.count, 0.5f));
        Push(stroke);
        Undo();
        EXPECT_EQ(std::count(curve.cbegin(), curve.cend(), 0.5f), 0);
        // Reset after the undo so that the flag shows what Redo does. A stroke that writes nothing
        // must not ask for a new rendering.
        pattern->is_dirty = false;
        Redo();
        EXPECT_EQ(std::count(curve.cbegin(), curve.cend(), 0.5f), row.written);
        EXPECT_EQ(pattern->is_dirty.load(), row.written > 0);
    }
    // Strokes past the end must not lengthen the curve: it still has one point per tick plus the
    // end point.
    EXPECT_EQ(pattern->GetCurve(kVolume)->size(), 961);
}

TEST_F(CurveCommandsTest, AVolumeStrokeOnAPatternInTheEngineRepaintsAndMarksIt) {
    // The engine has to hold the pattern first, which its non-negative id confirms. The request
    // recorder and the pause spy are set up only afterwards, so they see the stroke and not the
    // loading.
    bridge->AddTrack(track, true);
    ASSERT_GE(pattern->id.audio_pattern_id, 0);
    test::RenderingRequests bus;
    QSignalSpy pauses(control, &AudioControl::ForcePause);
    auto* stroke = VolumeStroke(0, QList<float>(960, 1.5f));
    EXPECT_EQ(stroke->text(), QStringLiteral("编辑曲线"));
    Push(stroke);
    EXPECT_FLOAT_EQ(pattern->GetCurve(kVolume)->at(959), 1.5f);
    // A stroke of 960 values costs a single repaint of scene and viewport and a single request,
    // and it does not pause playback.
    EXPECT_EQ(piano.scene_repaints, 1);
    EXPECT_EQ(piano.viewport_repaints, 1);
    EXPECT_EQ(bus.Types(), (QList<int>{4}));
    EXPECT_EQ(pauses.count(), 0);
}

// The segment covers the four ticks 10 .. 13. Curve 0 gets 0.25, curve 1 gets 0.5 and curve 2 gets
// 0.75, so a value written to the wrong curve would show.
TEST_F(CurveCommandsTest, ASegmentPastesAllThreeCurvesAndUndoPutsTheOldOnesBack) {
    const std::shared_ptr<CurveContainer> old_segment = pattern->CurveSlice(10, 4);
    auto new_segment = std::make_shared<CurveContainer>(4);
    for (int type = 0; type < CurveContainer::kCurveCount; ++type) {
        std::fill(new_segment->GetCurve(type)->begin(), new_segment->GetCurve(type)->end(), 0.25f * (type + 1));
    }
    Push(new SegmentCommand(pattern, old_segment, new_segment, 10));
    EXPECT_FLOAT_EQ(pattern->GetCurve(0)->at(13), 0.25f);
    EXPECT_FLOAT_EQ(pattern->GetCurve(2)->at(10), 0.75f);
    Undo();
    EXPECT_FLOAT_EQ(pattern->GetCurve(2)->at(10), -1.0f);
    Push(new SegmentCommand(pattern, nullptr, nullptr, 10));  // nothing to paste
    EXPECT_FLOAT_EQ(pattern->GetCurve(2)->at(10), -1.0f);
}

TEST_F(CurveCommandsTest, RapAndVibratoEditsChangeTheNotesOwnValues) {
    auto note = std::make_shared<Note>(0, 480, 60);
    note->left_pitch = 58.0f;
    note->right_pitch = 61.0f;
    pattern->AddNote(note);
    pattern->is_dirty = false;
    // The arguments are the old left and right pitch, then the new ones. Undo takes its values
    // from the command, so the old pair has to match what the note holds.
    Push(new RapCtrlCommand(&piano, note, 58.0f, 61.0f, -1.0f, -1.0f));
    EXPECT_FLOAT_EQ(note->left_pitch, -1.0f);
    EXPECT_FLOAT_EQ(note->right_pitch, -1.0f);
    EXPECT_TRUE(pattern->is_dirty);
    Undo();
    EXPECT_FLOAT_EQ(note->left_pitch, 58.0f);
    EXPECT_FLOAT_EQ(note->right_pitch, 61.0f);
    // Redone or undone while another pattern is shown, it is the note's pattern
    // that is to be rendered again.
    auto other = std::make_shared<SingPattern>(0, 960);
    track->AddPattern(other);
    piano.pattern = other;
    pattern->is_dirty = false;
    other->is_dirty = false;
    Redo();
    EXPECT_TRUE(pattern->is_dirty);
    EXPECT_FALSE(other->is_dirty);
    Undo();
    piano.pattern = pattern;

    QGraphicsScene scene;
    // The note hands out a vibrato object even while HasVibrato is false. The edit must write into
    // that same object rather than replace it, which is why the pointer is compared after the
    // push.
    const std::shared_ptr<Vibrato> own = note->vibrato();
    auto old_vibrato = std::make_shared<Vibrato>(own);
    auto new_vibrato = std::make_shared<Vibrato>(0.2f, 0.9f, 5.5f, 0.6f, 0.0f, 0.1f, 0.5f, 0.1f, 0.5f);
    auto* edit = new VibratoEditCommand(&scene, note, old_vibrato, new_vibrato);
    EXPECT_EQ(edit->text(), QStringLiteral("编辑颤音"));
    Push(edit);
    EXPECT_EQ(note->vibrato(), own);
    EXPECT_FLOAT_EQ(own->freq(), 5.5f);
    EXPECT_FLOAT_EQ(own->release_vol(), 0.5f);
    new_vibrato->set_freq(9.0f);  // the command's copy stays its own
    EXPECT_FLOAT_EQ(own->freq(), 5.5f);
    Undo();
    // The old values came from a note without vibrato, so undoing has to bring back that state and
    // not merely other numbers.
    EXPECT_FALSE(note->HasVibrato());
}

}  // namespace
}  // namespace quorvel
