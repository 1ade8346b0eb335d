/*
 * Exercises copying, cutting, pasting, cloning and splitting through the one shared QvClipBoard,
 * against the work, view state and undo stack of the track view fixture. A typical test fills the
 * work, copies a few objects, sets the playhead and the selected rows, pastes, and then checks
 * positions, track counts and undo steps. Note tests hand the clipboard a fake piano roll instead.
 * Because the clipboard is a singleton, its focus type and selection probe are set before each
 * test and reset after it.
 */
#include <QSignalSpy>

#include "../track/track_view_fixture.h"
#include "view/clipboard/note_clip_target.h"
#include "works/bean/curve_container.h"
#include "works/bean/note.h"

namespace quorvel::test {
namespace {

// The piano roll as the clipboard sees it: the fake controller's pattern, no items.
class FakeNoteTarget : public NoteClipTarget {
public:
    // The piano is borrowed, not owned, so it must outlive the target; the tests declare it first
    // for that reason.
    explicit FakeNoteTarget(FakePianoState* piano) : piano_(piano) {}
    PianoStateInterface* piano_state() const override { return piano_; }
    QList<NoteEditInterface*> SelectedNoteEdits() const override { return {}; }
    void ClearNoteSelection() override { ++cleared; }
    void CommitNoteEdits(QUndoCommand*) override {}
    int cleared = 0;

private:
    FakePianoState* piano_;
};

class ClipBoardTest : public TrackViewTest {
protected:
    // The probe answers false, so a test starts as if no note were selected, and the focus on
    // patterns is what a test gets unless it sets another.
    void SetUp() override {
        TrackViewTest::SetUp();
        clipboard = Singleton<QvClipBoard>::Instance();
        clipboard->set_focus_type(kClipPatterns);
        clipboard->SetNoteSelectionProbe([] { return false; });
    }
    // The clipboard lives on after the fixture, so the probe and focus are taken back before the
    // base class tears down the view and work.
    void TearDown() override {
        clipboard->SetNoteSelectionProbe(nullptr);
        clipboard->set_focus_type(kClipNone);
        TrackViewTest::TearDown();
    }
    // Tests think in ticks, but the controller takes a time, so the work converts it first.
    void SeekTick(int tick) { control->SetPlayPosition(work->TickToTime(tick), true); }
    // Tracks go straight into the work without an undo step, so the first paste after this is step
    // 0 on the stack.
    void FillWithTracks(int count) {
        for (int i = 0; i < count; ++i) {
            work->AddTrack(std::make_shared<SingTrack>(QStringLiteral("#4E7985"), QStringLiteral("s")));
        }
    }
    // The casts are unchecked: the row must hold a pattern track whose first pattern is a sing
    // pattern.
    std::shared_ptr<SingPattern> FirstSingPattern(int row) const {
        return std::static_pointer_cast<SingPattern>(
            std::static_pointer_cast<PatternTrack>(work->GetTrack(row))->GetPattern(0));
    }

    QvClipBoard* clipboard = nullptr;
};

// The limit is reached but not passed by the first paste: 28 + 2 = 30. After the undo, three
// copied tracks would make 31, and the paste is refused whole rather than filling the two free
// places.
TEST_F(ClipBoardTest, TracksPasteUpToThirtyAsOneStep) {
    FillWithTracks(28);
    clipboard->CopyTracks({work->GetTrack(0), work->GetTrack(1)});
    clipboard->set_focus_type(kClipTracks);
    ASSERT_TRUE(clipboard->CanPaste());
    ASSERT_TRUE(clipboard->PasteTracks(state.get()));
    EXPECT_EQ(work->track_count(), 30);
    EXPECT_EQ(state->selected_track_indexes(), (QList<int>{28, 29}));
    // What is pasted is a copy, not the source track added a second time.
    EXPECT_NE(work->GetTrack(28), work->GetTrack(0));
    EXPECT_EQ(stack()->text(0), QStringLiteral("粘贴轨道"));
    Undo();
    EXPECT_EQ(work->track_count(), 28);

    clipboard->CopyTracks({work->GetTrack(0), work->GetTrack(1), work->GetTrack(2)});
    EXPECT_FALSE(clipboard->PasteTracks(state.get()));
    EXPECT_EQ(work->track_count(), 28);
}

// The source patterns are on rows 2 and 3 at ticks 1920 and 2880, copied in reverse order to show
// that the order of the list does not matter. With the playhead at 4800 both move by 2880 ticks,
// to 4800 and 5760. Of the selected rows 1 and 0 the lowest counts, so the patterns land on rows 0
// and 1.
TEST_F(ClipBoardTest, PatternsKeepTheirRowDistanceFromTheLowestSelectedRow) {
    std::vector<std::shared_ptr<SingTrack>> tracks;
    for (int i = 0; i < 4; ++i) {
        tracks.push_back(NewSingTrack());
    }
    const auto a = AddSingPattern(tracks[2], 1920, 960);
    const auto b = AddSingPattern(tracks[3], 2880, 960);
    clipboard->CopyPatterns({b, a});
    SeekTick(4800);

    state->selected_track_indexes() = {1, 0};
    ASSERT_TRUE(clipboard->PastePatterns(state.get(), false));
    ASSERT_EQ(tracks[0]->pattern_count(), 1);
    ASSERT_EQ(tracks[1]->pattern_count(), 1);
    EXPECT_EQ(FirstSingPattern(0)->real_pos(), 4800);
    EXPECT_EQ(FirstSingPattern(1)->real_pos(), 5760);
    EXPECT_EQ(stack()->text(stack()->count() - 1), QStringLiteral("粘贴分片"));

    // With no row selected, the paste makes its own tracks after the last one, rows 4 and 5. One
    // undo takes away the patterns and both tracks together.
    state->selected_track_indexes().clear();
    ASSERT_TRUE(clipboard->PastePatterns(state.get(), false));
    ASSERT_EQ(work->track_count(), 6);
    EXPECT_EQ(FirstSingPattern(4)->real_pos(), 4800);
    EXPECT_EQ(FirstSingPattern(5)->real_pos(), 5760);
    Undo();
    EXPECT_EQ(work->track_count(), 4);
}

TEST_F(ClipBoardTest, RapTracksTakeOnlyRapPatterns) {
    const auto plain = NewSingTrack();
    const auto rap = NewSingTrack(true);
    const auto ordinary = AddSingPattern(plain, 0, 960);
    auto rhythm = AddSingPattern(rap, 0, 960);
    rhythm->set_rap_type(1);

    clipboard->CopyPatterns({rhythm});
    state->selected_track_indexes() = {0};
    EXPECT_TRUE(clipboard->PastePatterns(state.get(), false));

    clipboard->CopyPatterns({ordinary});
    state->selected_track_indexes() = {1};
    // A refused paste must not leave an undo step behind, so the count is taken before the try.
    const int steps = stack()->count();
    EXPECT_FALSE(clipboard->PastePatterns(state.get(), false));
    EXPECT_EQ(stack()->count(), steps);
}

// Audio patterns do not keep their distance as sing patterns do: sources at 0 and 4800 both start
// at the playhead, 9600. A clone ignores the playhead and starts where its own source ends, 0 +
// 960 and 4800 + 1920, since lengths 1.0 and 2.0 come to 960 and 1920 ticks here.
TEST_F(ClipBoardTest, AudioPastesStartAtPlayheadAndClonesFollowTheirSource) {
    const auto track = NewAudioTrack();
    const auto early = AddAudioPattern(track, 0, 1.0);
    const auto late = AddAudioPattern(track, 4800, 2.0);
    clipboard->CopyPatterns({early, late});
    SeekTick(9600);
    state->selected_track_indexes() = {0};
    ASSERT_TRUE(clipboard->PastePatterns(state.get(), false));
    ASSERT_EQ(track->pattern_count(), 4);
    EXPECT_EQ(track->GetPattern(2)->PlayStartTick(), 9600);
    EXPECT_EQ(track->GetPattern(3)->PlayStartTick(), 9600);

    ASSERT_TRUE(clipboard->PastePatterns(state.get(), true));
    EXPECT_EQ(track->GetPattern(4)->PlayStartTick(), 960);
    EXPECT_EQ(track->GetPattern(5)->PlayStartTick(), 4800 + 1920);
    EXPECT_EQ(stack()->text(stack()->count() - 1), QStringLiteral("克隆分片"));
}

TEST_F(ClipBoardTest, PatternPasteRefusesNewTracksPastThirty) {
    FillWithTracks(2);
    QList<std::shared_ptr<Pattern>> patterns;
    // Ten patterns at the same position, five on each of two tracks. Two more tracks would still
    // fit, 28 + 2 = 30, so the refusal below does not rest on the number of source rows alone.
    for (int i = 0; i < 10; ++i) {
        auto pattern = std::make_shared<SingPattern>(0, 960);
        std::static_pointer_cast<PatternTrack>(work->GetTrack(i % 2))->AddPattern(pattern);
        patterns.append(pattern);
    }
    FillWithTracks(26);
    clipboard->CopyPatterns(patterns);
    state->selected_track_indexes().clear();
    EXPECT_FALSE(clipboard->PastePatterns(state.get(), false));
    EXPECT_EQ(work->track_count(), 28);
}

// Each side of a split must be longer than 480 ticks. A pattern of 961 can only give 480 + 481 or
// 481 + 480, so both tries fail; 962 is the shortest that works, cut at 481 into two equal halves.
TEST_F(ClipBoardTest, SplitNeedsABeatOnEachSide) {
    const auto track = NewSingTrack();
    const auto short_one = AddSingPattern(track, 0, 961);
    const auto long_one = AddSingPattern(track, 4800, 962);
    state->FindPatternItem(short_one)->setSelected(true);
    for (int tick = 480; tick <= 481; ++tick) {
        SeekTick(tick);
        EXPECT_FALSE(clipboard->SplitPatterns(state.get())) << tick;
    }
    // Splitting works on the selected items, so the short pattern has to be deselected or it would
    // be tried again.
    scene()->clearSelection();
    state->FindPatternItem(long_one)->setSelected(true);
    SeekTick(4800 + 480);
    EXPECT_FALSE(clipboard->SplitPatterns(state.get()));
    SeekTick(4800 + 481);
    ASSERT_TRUE(clipboard->SplitPatterns(state.get()));
    ASSERT_EQ(track->pattern_count(), 3);
    EXPECT_EQ(long_one->play_dur(), 481);
    // The original keeps the left half; the right half is a new pattern, last in the track,
    // starting at 4800 + 481 = 5281.
    EXPECT_EQ(track->GetPattern(2)->PlayStartTick(), 5281);
    EXPECT_EQ(track->GetPattern(2)->play_dur(), 481);
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("分割分片"));
}

TEST_F(ClipBoardTest, QueriesFollowFocusAndRecording) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 1920);
    state->FindPatternItem(pattern)->setSelected(true);
    EXPECT_TRUE(clipboard->CanCopy());
    EXPECT_TRUE(clipboard->CanSplit());

    QSignalSpy operations(clipboard, &QvClipBoard::ExcuteOperate);
    control->set_recording(true);
    EXPECT_FALSE(clipboard->CanCopy());
    EXPECT_FALSE(clipboard->CanSplit());
    EXPECT_FALSE(clipboard->CanPaste());
    clipboard->Copy();
    clipboard->Split();
    clipboard->SelectAll();
    clipboard->DeSelect();
    control->set_recording(false);
    // Of the four calls made while recording, copy and split are held back; only selecting all and
    // deselecting still send the signal.
    ASSERT_EQ(operations.size(), 2);
    EXPECT_EQ(operations.at(0).at(1).toInt(), kClipSelectAll);

    operations.clear();
    clipboard->set_focus_type(kClipNone);
    clipboard->SelectAll();
    EXPECT_TRUE(operations.isEmpty());

    // Focus follows the view.
    QFocusEvent focus_in(QEvent::FocusIn);
    // The events are sent straight to the widget, so the check does not depend on the window
    // system giving it real focus.
    QApplication::sendEvent(widget.get(), &focus_in);
    EXPECT_EQ(clipboard->focus_type(), kClipPatterns);
    QFocusEvent focus_out(QEvent::FocusOut);
    QApplication::sendEvent(widget.get(), &focus_out);
    EXPECT_EQ(clipboard->focus_type(), kClipNone);
}

// The Edit menu takes its entries' state from the refresh signal: a cut changes
// what can be pasted, so the paste key must work right after it.
TEST_F(ClipBoardTest, ACutAnnouncesThatItsClipCanBePasted) {
    NewSingTrack();
    NewSingTrack();
    clipboard->set_focus_type(kClipTracks);
    state->selected_track_indexes() = {1};
    ASSERT_FALSE(clipboard->CanPaste());
    QList<bool> paste_states;
    // The lambda captures local variables. The context is declared after the list and so destroyed
    // before it, which ends the connection while the list still exists.
    QObject context;
    QObject::connect(clipboard, &QvClipBoard::RefreshOperateCanUse, &context,
                     [&] { paste_states.append(clipboard->CanPaste()); });
    clipboard->Cut();
    EXPECT_EQ(work->track_count(), 1);
    ASSERT_FALSE(paste_states.isEmpty());
    // Only the last signal counts: the menu keeps the state it read then, and an earlier one may
    // come before the clip is ready.
    EXPECT_TRUE(paste_states.last());
}

// The two notes cover ticks 0 to 960 of the pattern (0 + 480 and 240 + 720), so the clip's curves
// hold 960 values. They are copied in reverse order, yet the clip has the earlier note first.
TEST_F(ClipBoardTest, NotesCloneAfterThemselvesAndPasteOnlyInsideTheContent) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 1920, 4800);
    const auto later = std::make_shared<Note>(240, 720, 62);
    const auto first = std::make_shared<Note>(0, 480, 60);
    pattern->AddNote(first);
    pattern->AddNote(later);
    (*pattern->GetCurve(0))[250] = 70.0f;
    FakePianoState piano;
    piano.track = track;
    piano.pattern = pattern;
    FakeNoteTarget target(&piano);

    clipboard->CopyPatterns({pattern});
    // The pattern clip is set aside while notes are copied and cloned, and must be back as the
    // content afterwards.
    clipboard->SaveContent();
    clipboard->CopyNotes({later, first}, target);
    const auto& clip = std::get<NoteClip>(clipboard->content());
    ASSERT_EQ(clip.notes.size(), 2);
    EXPECT_EQ(clip.notes.at(0)->start(), 0);
    EXPECT_EQ(clip.curves->size(), 960);
    // A clone too needs the playhead inside the content.
    EXPECT_FALSE(clipboard->PasteNotes(&target, true));
    SeekTick(1920);
    ASSERT_TRUE(clipboard->PasteNotes(&target, true));
    clipboard->RestoreContent();
    EXPECT_EQ(clipboard->content_type(), kClipPatterns);
    ASSERT_EQ(pattern->note_count(), 4);
    // Clones start where the copied span ends, not at the playhead: 0 becomes 960, 240 becomes
    // 1200, and the curve value at 250 moves to 1210.
    EXPECT_EQ(pattern->notes().at(2)->start(), 960);
    EXPECT_EQ(pattern->notes().at(3)->start(), 1200);
    EXPECT_FLOAT_EQ(pattern->GetCurve(0)->at(960 + 250), 70.0f);
    EXPECT_EQ(stack()->text(stack()->count() - 1), QStringLiteral("克隆音符"));

    clipboard->CopyNotes({first}, target);
    // The content end itself still takes a paste; one tick past it does not. The length is read
    // afresh for the second seek, because the first paste reaches beyond the old end and can
    // lengthen the content.
    SeekTick(1920 + pattern->real_dur());
    EXPECT_TRUE(clipboard->PasteNotes(&target, false));
    SeekTick(1920 + pattern->real_dur() + 1);
    EXPECT_FALSE(clipboard->PasteNotes(&target, false));
}

// A paste that runs past the content end lengthens the content for good; undone,
// the curves there are unset again, as the lengthening left them, so no pitch,
// power or volume line stays drawn where no note is any more.
TEST_F(ClipBoardTest, UndoingAPastePastTheEndLeavesNoCurveBehindIt) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 960);
    const auto note = std::make_shared<Note>(0, 480, 60);
    pattern->AddNote(note);
    // Each curve gets its own value, 0.5, 1.5 and 2.5, so a value restored to the wrong curve
    // would show.
    for (int type : {CurveContainer::kPitchCurve, CurveContainer::kStrengthCurve, CurveContainer::kVolumeCurve}) {
        (*pattern->GetCurve(type))[250] = 0.5f + type;
    }
    FakePianoState piano;
    piano.track = track;
    piano.pattern = pattern;
    FakeNoteTarget target(&piano);
    clipboard->CopyNotes({note}, target);
    // The 480-tick note pasted at 720 ends at 1200, which lengthens the content from 960. The
    // copied curve point lands at 720 + 250 = 970, inside the added part.
    SeekTick(720);
    ASSERT_TRUE(clipboard->PasteNotes(&target, false));
    ASSERT_EQ(pattern->real_dur(), 1200);
    EXPECT_FLOAT_EQ(pattern->GetCurve(CurveContainer::kPitchCurve)->at(720 + 250), 0.5f);

    stack()->undo();
    EXPECT_EQ(pattern->note_count(), 1);
    for (int type : {CurveContainer::kPitchCurve, CurveContainer::kStrengthCurve, CurveContainer::kVolumeCurve}) {
        SCOPED_TRACE(type);
        const QList<float>& curve = *pattern->GetCurve(type);
        // The curve keeps its new length after the undo, one value for each tick from 0 to 1200.
        // Tick 960 belongs to the old content, so the check for unset values begins at 961.
        ASSERT_EQ(curve.size(), 1201);
        EXPECT_FLOAT_EQ(curve.at(250), 0.5f + type);
        for (int tick = 961; tick <= 1200; ++tick) {
            ASSERT_FLOAT_EQ(curve.at(tick), CurveContainer::kUnset) << tick;
        }
    }
    // Redo must bring the curve values back as well as the note.
    stack()->redo();
    EXPECT_FLOAT_EQ(pattern->GetCurve(CurveContainer::kVolumeCurve)->at(720 + 250), 2.5f);
}

}  // namespace
}  // namespace quorvel::test
