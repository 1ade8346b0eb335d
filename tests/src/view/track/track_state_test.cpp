/*
 * Checks how the track state builds tracks and patterns, widens them while recording, follows the
 * selection and loads a work into the scene. The tests call TrackState directly, then compare the
 * model, the scene's items and the undo stack. Tracks from the fixture start without patterns and
 * with a cleared stack. Signals to the piano roll are caught with spies set up after the
 * preparation, so that only the calls under test are recorded. The clipboard is shared between
 * tests and is put back by the test that changes it.
 */
#include <QScrollBar>
#include <QSignalSpy>

#include "track_view_fixture.h"
#include "models/service/piano_module_service.h"
#include "view/track/control_area_height.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_registry.h"

namespace quorvel::test {
namespace {

using TrackStateTest = TrackViewTest;

TEST_F(TrackStateTest, AddingSingTrackMakesOneStepWithDefaultPatternUntilTheLimit) {
    // These 29 tracks go straight into the model without undo steps, so the next one is number 30,
    // at index 29, and the last that fits.
    for (int i = 0; i < 29; ++i) {
        work->AddTrack(std::make_shared<AudioTrack>());
    }
    ASSERT_TRUE(state->AddNewSingTrack());
    ASSERT_EQ(work->track_count(), 30);
    const auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(29));
    EXPECT_EQ(track->ai_singer_id(), QStringLiteral("f532206c-47de-4103-9017-cbb91b3f9366"));
    EXPECT_EQ(track->name(), QStringLiteral("未命名"));
    ASSERT_EQ(track->pattern_count(), 1);
    EXPECT_EQ(track->GetPattern(0)->real_pos(), 0);
    // The default pattern is 21120 ticks long, 11 bars of 1920 ticks in 4/4.
    EXPECT_EQ(track->GetPattern(0)->real_dur(), 21120);
    EXPECT_NE(state->FindPatternItem(track->GetPattern(0)), nullptr);
    EXPECT_EQ(stack()->text(stack()->count() - 1), QStringLiteral("添加轨道"));

    // Both kinds of track count towards the same limit. The refused calls must leave no undo step,
    // otherwise the Undo below would not bring the count back to 29.
    EXPECT_FALSE(state->AddNewSingTrack());
    EXPECT_FALSE(state->AddNewAudioTrack());
    EXPECT_EQ(work->track_count(), 30);
    EXPECT_EQ(ToastText(), QStringLiteral("达到轨道上限，无法继续添加"));

    Undo();
    EXPECT_EQ(work->track_count(), 29);
    EXPECT_TRUE(state->pattern_items().empty());
}

// The singer's own flags win over the argument: false is passed for rap, yet a rap-only singer
// gives a rap track, named after the singer, whose default pattern has rap type 1.
TEST_F(TrackStateTest, SingerDecidesTheKindAndBuildingBlocksPushNothing) {
    auto rapper = std::make_shared<AISinger>();
    rapper->set_id(QStringLiteral("rap-only-singer"));
    rapper->set_name(QStringLiteral("说唱"));
    rapper->set_is_rap(true);
    rapper->set_is_singing(false);
    Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(rapper);

    ASSERT_TRUE(state->AddNewSingTrack(false, QStringLiteral("rap-only-singer")));
    const auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    EXPECT_TRUE(track->is_rap_track());
    EXPECT_EQ(track->name(), QStringLiteral("说唱"));
    EXPECT_EQ(std::static_pointer_cast<SingPattern>(track->GetPattern(0))->rap_type(), 1);

    const int steps = stack()->count();
    // Given a parent command, the track is only built and one child is added to the parent. The
    // parent is never pushed, so it can live on the stack, and neither the work nor the undo stack
    // changes.
    QUndoCommand parent;
    const auto built = std::static_pointer_cast<SingTrack>(state->CreateNewSingTrack(true, QString(), &parent, -1));
    EXPECT_EQ(built->pattern_count(), 0);
    EXPECT_EQ(built->ai_singer_id(), QStringLiteral("fdf0e0c3-2b45-4dd3-b3c7-70fdfa55457f"));
    EXPECT_EQ(parent.childCount(), 1);
    EXPECT_EQ(stack()->count(), steps);
    EXPECT_EQ(work->track_count(), 1);
}

// The new pattern keeps the exact tick it is given, 1000, and ends at 1000 + 21120 = 22120.
TEST_F(TrackStateTest, NewPatternOnRapTrackAndWorkGrowth) {
    const auto track = NewSingTrack(true);
    state->CreateNewSingPattern(track, 1000);
    ASSERT_EQ(track->pattern_count(), 1);
    const auto pattern = std::static_pointer_cast<SingPattern>(track->GetPattern(0));
    EXPECT_EQ(pattern->real_pos(), 1000);
    EXPECT_EQ(pattern->real_pos() + pattern->real_dur(), 22120);
    EXPECT_EQ(pattern->rap_type(), 1);
    EXPECT_EQ(stack()->text(stack()->count() - 1), QStringLiteral("添加分片"));

    struct Case {
        int duration, end, expected;
    };
    // An end at 9000 beyond a duration of 7680 grows the work to 9000 + 5760 = 14760, which leaves
    // three bars of room. An end exactly at the duration does not count as beyond it and changes
    // nothing.
    for (const Case& c : {Case{7680, 9000, 14760}, Case{9000, 9000, 9000}}) {
        work->set_duration(c.duration);
        scene()->ExpandWorksDurationWhenNeed(c.end);
        EXPECT_EQ(work->duration(), c.expected) << c.duration;
    }
}

TEST_F(TrackStateTest, RecordingWidensItsPatternOnlyOutsideTheVisiblePart) {
    const auto track = NewSingTrack();
    // R 1920, D 9600, P 960, L 4800: visible 2880 .. 7680.
    auto pattern = std::make_shared<SingPattern>(QString(), 1920, 9600, 960, 4800);
    Push(new PatternChangedCmd(state.get(), track, pattern));

    // A recording from 3000 to 7000 fits the visible part, so no child command is made. This
    // parent is not pushed and may stay a local object, while the next one is handed to the undo
    // stack and must be on the heap.
    QUndoCommand inside;
    state->ChangePatternGeometryByMidiRecord(&inside, pattern, 3000, 7000);
    EXPECT_EQ(inside.childCount(), 0);

    auto* parent = new QUndoCommand(QStringLiteral("录制音符"));
    // The recording starts 100 ticks before the visible part and ends 50 after it; one child
    // covers both sides. The play offset falls from 960 to 860 while the content keeps its
    // position. Both lengths grow by 21120, so the visible part now runs from 2780 to 28700.
    state->ChangePatternGeometryByMidiRecord(parent, pattern, 2880 - 100, 7680 + 50);
    ASSERT_EQ(parent->childCount(), 1);
    Push(parent);
    EXPECT_EQ(pattern->real_pos(), 1920);
    EXPECT_EQ(pattern->play_pos(), 860);
    EXPECT_EQ(pattern->real_dur(), 9600 + 21120);
    EXPECT_EQ(pattern->play_dur(), 4800 + 21120);
}

// The pattern on row 3 is created first but selected last. Rows are listed by item order, not by
// row number or order of selection, hence {3, 1}, and the piano roll ends up on the pattern from
// row 3.
TEST_F(TrackStateTest, SelectionGivesRowsInItemOrderAndOpensFirstSingingPattern) {
    std::vector<std::shared_ptr<SingTrack>> tracks;
    for (int i = 0; i < 4; ++i) {
        tracks.push_back(NewSingTrack());
    }
    const auto on_three = AddSingPattern(tracks[3], 0, 1920);  // created first
    const auto on_one = AddSingPattern(tracks[1], 3840, 1920);
    QSignalSpy switched(Singleton<PianoModuleService>::Instance(), &PianoModuleService::SwitchPattern);
    state->FindPatternItem(on_one)->setSelected(true);
    state->FindPatternItem(on_three)->setSelected(true);
    EXPECT_EQ(state->selected_track_indexes(), (QList<int>{3, 1}));
    ASSERT_FALSE(switched.isEmpty());
    EXPECT_EQ(switched.last().at(1).value<std::shared_ptr<SingPattern>>(), on_three);

    // Cleared so that the check covers this one call: narrowing the selection in this way updates
    // the rows but sends no pattern switch.
    switched.clear();
    state->SelectOnlyPatternItem(on_one);
    EXPECT_TRUE(switched.isEmpty());
    EXPECT_EQ(state->selected_track_indexes(), (QList<int>{1}));

    // The probes ignore rows past the last track.
    QvClipBoard* clipboard = Singleton<QvClipBoard>::Instance();
    // Track focus together with a probe reporting no selected notes makes the answer depend on the
    // track rows alone. There are four tracks, so row 5 does not exist and row 2 does.
    clipboard->set_focus_type(kClipTracks);
    clipboard->SetNoteSelectionProbe([] { return false; });
    state->selected_track_indexes() = {5};
    EXPECT_FALSE(clipboard->CanCopy());
    state->selected_track_indexes() = {2};
    EXPECT_TRUE(clipboard->CanCopy());
    // The clipboard is a singleton, so the probe and the focus would otherwise carry over into
    // later tests.
    clipboard->SetNoteSelectionProbe(nullptr);
    clipboard->set_focus_type(kClipNone);
}

TEST_F(TrackStateTest, RecordProbePicksLowestSelectedSingingRow) {
    const auto audio = NewAudioTrack();
    const auto first = NewSingTrack();
    const auto second = NewSingTrack();
    // Row 0 is audio and rows 1 and 2 are singing tracks. The higher row is listed first to show
    // that the choice goes by row number, not by list order.
    state->selected_track_indexes() = {2, 1};
    EXPECT_TRUE(control->ChooseRecordTrack());
    EXPECT_EQ(control->record_track(), std::static_pointer_cast<Track>(first));
}

TEST_F(TrackStateTest, OpeningWorkWhoseFirstItemIsAudioSelectsNothing) {
    const auto audio = NewAudioTrack();
    AddAudioPattern(audio, 0, 2.0);
    const auto sing = NewSingTrack();
    AddSingPattern(sing, 0, 1920);
    QSignalSpy switched(Singleton<PianoModuleService>::Instance(), &PianoModuleService::SwitchPattern);
    state->SyncAllTrackToScene(true);
    EXPECT_EQ(state->pattern_items().size(), 2u);
    EXPECT_TRUE(scene()->selectedItems().isEmpty());
    // A switch may be sent while loading, but only with a null pattern. No signal at all passes
    // too.
    for (const QList<QVariant>& call : switched) {
        EXPECT_EQ(call.at(1).value<std::shared_ptr<SingPattern>>(), nullptr);
    }
}

// A work opens from its first track: the rows the last work was scrolled to
// would hide its first tracks and the lanes above them.
TEST_F(TrackStateTest, OpeningAWorkShowsItFromItsFirstTrack) {
    for (int i = 0; i < 12; ++i) {
        AddSingPattern(NewSingTrack(), 0, 1920);
    }
    // The first load lays out the twelve rows so that the scroll bar gets a range. Without the
    // check on its maximum, the final comparison with 0 could pass on a view that cannot scroll.
    state->SyncAllTrackToScene(true);
    QScrollBar* rows = widget->verticalScrollBar();
    ASSERT_GT(rows->maximum(), 0);
    rows->setValue(rows->maximum());
    state->SyncAllTrackToScene(true);
    EXPECT_EQ(rows->value(), 0);
}

// AddSingPattern clears the stack, so a count of 0 means that the commit itself pushed nothing.
TEST_F(TrackStateTest, CommitWithoutEditsLeavesNoEntry) {
    const auto track = NewSingTrack();
    AddSingPattern(track, 0, 1920);
    state->CommitPatternEdits(true);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(ControlAreaHeight(true), 130);
}

}  // namespace
}  // namespace quorvel::test
