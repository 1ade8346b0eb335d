/*
 * Pins down the musical time arithmetic of a work: ticks to seconds through the tempo list, ticks
 * to bars through the time signatures, and the key, mark and grid rules built on them. Tempos and
 * marks are placed by tick, but signatures and keys by bar index, so a key's tick depends on the
 * signatures before it. Entries can be changed through their own setters, which leaves the list
 * unsorted and some derived values stale until a sort is called; several tests check both sides of
 * that moment. A quarter note is 480 ticks throughout.
 */
#include <gtest/gtest.h>

#include <limits>

#include "log_capture.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

using testing::QtMessageCapture;

// At 120 bpm a second holds 960 ticks, so the second tempo starts at 1920 / 960 = 2.0 s; from
// there a second holds 480.
std::shared_ptr<Work> TwoTempoWork() {
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    work->AddTempo(1920, 60.0f);
    return work;
}

// The first argument is a bar index. Two 4/4 bars of 1920 ticks put the 3/4 at tick 3840, and two
// bars of 1440 put the 6/8 at 6720.
std::shared_ptr<Work> ThreeSignatureWork() {
    auto work = std::make_shared<Work>();
    work->AddBeat(0, 4, 4);
    work->AddBeat(2, 3, 4);
    work->AddBeat(4, 6, 8);
    return work;
}

TEST(TempoTest, TicksPerSecondIsDerivedInSinglePrecision) {
    EXPECT_EQ(Tempo(0, 120.0f).ticks_per_second(), 960.0);
    // The product is rounded to float before it is widened, so 987.6 appears as 987.5999755859375.
    // Computing in double would break this exact comparison.
    EXPECT_EQ(Tempo(0, 123.45f).ticks_per_second(), 987.5999755859375);
    Tempo tempo(0, 120.0f);
    tempo.set_start_time(4.0);
    // A new bpm updates the rate but leaves the start time alone; recomputing start times is the
    // list's work.
    tempo.set_bpm(60.0f);
    EXPECT_EQ(tempo.ticks_per_second(), 480.0);
    EXPECT_EQ(tempo.start_time(), 4.0);
}

TEST(TempoListTest, ConvertsBothWays) {
    const auto work = TwoTempoWork();
    EXPECT_DOUBLE_EQ(work->GetTempo(1)->start_time(), 2.0);
    struct Case {
        int tick;
        double seconds;
    };
    // Tick 2400 lies 480 past the change, giving 2.0 + 480 / 480 = 3.0. Ticks before zero extend
    // the first tempo backwards: -480 / 960 = -0.5.
    for (const Case& c : {Case{2400, 3.0}, Case{1919, 1919.0 / 960.0}, Case{-480, -0.5}, Case{0, 0.0}}) {
        EXPECT_DOUBLE_EQ(work->TickToTime(c.tick), c.seconds) << c.tick;
    }
    struct Back {
        double seconds;
        int tick;
    };
    // Fractions are cut towards zero: -0.0009 s is -0.864 ticks and yields 0, where rounding or
    // flooring would give -1.
    for (const Back& c : {Back{3.0, 2400}, Back{-0.5, -480}, Back{-0.0009, 0}, Back{2.0, 1920}, Back{1.0, 960}}) {
        EXPECT_EQ(work->TimeToTick(c.seconds), c.tick) << c.seconds;
    }
}

TEST(TempoListTest, AddAtAnOccupiedTickChangesNothing) {
    const auto work = TwoTempoWork();
    const auto first = work->GetTempo(0);
    EXPECT_FALSE(work->AddTempo(1920, 90.0f));
    ASSERT_EQ(work->tempo_count(), 2);
    EXPECT_EQ(work->GetTempo(0), first);
    EXPECT_EQ(work->GetTempo(1)->bpm(), 60.0f);
    EXPECT_DOUBLE_EQ(work->GetTempo(1)->start_time(), 2.0);

    EXPECT_TRUE(work->AddTempo(960, 90.0f));
    ASSERT_EQ(work->tempo_count(), 3);
    EXPECT_EQ(work->GetTempo(1)->pos(), 960);
    EXPECT_EQ(work->GetTempo(2)->pos(), 1920);
    EXPECT_DOUBLE_EQ(work->GetTempo(1)->start_time(), 1.0);
    // The new tempo runs at 90 * 480 / 60 = 720 ticks per second, so its 960 ticks take 1.333 s
    // and the following entry moves from 2.0 to 2.333 s.
    EXPECT_DOUBLE_EQ(work->GetTempo(2)->start_time(), 1.0 + 960.0 * 60.0 / 90.0 / 480.0);
}

TEST(TempoListTest, ModifyAndRemoveRecomputeStartTimes) {
    const auto work = TwoTempoWork();
    EXPECT_TRUE(work->ModifyTempo(0, 240.0f));
    // 240 bpm is 1920 ticks per second, so the second entry now begins after exactly one second.
    EXPECT_DOUBLE_EQ(work->GetTempo(1)->start_time(), 1.0);
    EXPECT_TRUE(work->RemoveTempo(1));
    ASSERT_EQ(work->tempo_count(), 1);
    EXPECT_EQ(work->GetTempo(0)->start_time(), 0.0);
}

TEST(TempoListTest, FirstStartTimeIsZeroWhereverItStands) {
    Work work;
    work.AddTempo(480, 120.0f);
    EXPECT_EQ(work.GetTempo(0)->start_time(), 0.0);
}

TEST(TempoListTest, InvalidIndicesLogAndChangeNothing) {
    QtMessageCapture messages;
    const auto work = TwoTempoWork();
    EXPECT_EQ(work->GetTempo(2), nullptr);
    EXPECT_FALSE(work->RemoveTempo(-1));
    EXPECT_FALSE(work->ModifyTempo(5, 10.0f));
    EXPECT_EQ(work->tempo_count(), 2);
    // The comparison covers the whole log in call order, so an additional message from any of
    // these calls would fail it too.
    EXPECT_EQ(QtMessageCapture::Lines(),
              QStringList({"get tempo invalid index: 2", "remove tempo invalid index: -1", "kInvalid argument"}));
}

TEST(TempoListTest, TempoAtAndHasTempoAt) {
    const auto work = TwoTempoWork();
    // No tempo governs a tick before the first entry, although TickToTime still extrapolates
    // there.
    EXPECT_EQ(work->TempoAt(-1), nullptr);
    EXPECT_EQ(work->TempoAt(1919), work->GetTempo(0));
    EXPECT_EQ(work->TempoAt(1920), work->GetTempo(1));
    // Only the position counts: a different object with another bpm matches at 1920, while the
    // same bpm one tick later does not.
    EXPECT_TRUE(work->HasTempoAt(std::make_shared<Tempo>(1920, 33.0f)));
    EXPECT_FALSE(work->HasTempoAt(std::make_shared<Tempo>(1921, 60.0f)));
}

// A lane moves an entry with its setter and sorts afterwards; until the sort the
// conversions must still match a plain scan of the list.
TEST(TempoListTest, DirectSettersAreSeenBeforeAndAfterTheSort) {
    const auto work = TwoTempoWork();
    work->GetTempo(1)->set_pos(960);
    EXPECT_EQ(work->TempoAt(1000), work->GetTempo(1));
    // The moved entry is already found at 960 but keeps its start time of 2.0 s. Sorting
    // recomputes that as 960 / 960 = 1.0, so the same tick drops from 3.0 to 2.0 s.
    EXPECT_DOUBLE_EQ(work->TickToTime(1440), 2.0 + 480.0 / 480.0);  // start time still stale
    work->SortTempos();
    EXPECT_DOUBLE_EQ(work->TickToTime(1440), 1.0 + 1.0);
    work->GetTempo(0)->set_pos(3000);  // out of order until sorted
    // The list now reads 3000, 960. A binary search that trusted the order could miss the entry at
    // 960.
    EXPECT_EQ(work->TempoAt(1000), work->GetTempo(1));
    work->SortTemposOnly();
    EXPECT_EQ(work->GetTempo(0)->pos(), 960);
}

TEST(TempoListTest, BrokenListsNeverDivideByZeroOrReadOutside) {
    Work empty;
    // Without tempos the conversions act as if 120 bpm applied from tick 0.
    EXPECT_DOUBLE_EQ(empty.TickToTime(960), 1.0);
    EXPECT_EQ(empty.TimeToTick(1.0), 960);
    EXPECT_EQ(empty.TempoAt(0), nullptr);

    Work still;
    still.AddTempo(0, 0.0f);
    still.AddTempo(960, 120.0f);
    // A stretch at 0 bpm takes no time, so the next tempo also starts at 0.0. Times from there on
    // belong to it: 0.5 s is 960 + 0.5 * 960, and tick 480 maps to 0.0.
    EXPECT_EQ(still.GetTempo(1)->start_time(), 0.0);
    EXPECT_EQ(still.TickToTime(480), 0.0);
    EXPECT_EQ(still.TickToTime(-480), 0.0);
    EXPECT_EQ(still.TimeToTick(-1.0), 0);
    EXPECT_EQ(still.TimeToTick(0.5), 960 + 480);

    Work late;  // first tempo after tick 0
    late.AddTempo(960, 120.0f);
    // Time zero belongs to the first tempo, not to tick 0, so tick 0 is (0 - 960) / 960 = -1.0 s.
    EXPECT_DOUBLE_EQ(late.TickToTime(0), -1.0);
    // A result too large for int is clamped; converting such a double directly would be undefined
    // behaviour.
    EXPECT_EQ(late.TimeToTick(1e300), std::numeric_limits<int>::max());
}

TEST(BeatListTest, LengthsAndStarts) {
    const auto work = ThreeSignatureWork();
    const int bar_ticks[] = {1920, 1440, 1440};
    const int starts[] = {0, 3840, 6720};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Work::BarTicks(work->GetBeat(i)), bar_ticks[i]);
        EXPECT_EQ(work->BeatStartTick(work->GetBeat(i)), starts[i]);
    }
    struct Case {
        int denominator;
        int unit;
    };
    // Denominators that are no multiple of 4 and above 4 use the multiple below them: 7 counts as
    // 4, 11 as 8 and 15 as 12.
    for (const Case& c : {Case{1, 1920}, Case{2, 960}, Case{4, 480}, Case{7, 480}, Case{8, 240}, Case{11, 240},
                          Case{12, 160}, Case{15, 160}, Case{16, 120}}) {
        EXPECT_EQ(Work::BeatUnitTicks(std::make_shared<Beat>(0, 4, c.denominator)), c.unit) << c.denominator;
    }
}

TEST(BeatListTest, TickToBarAndBack) {
    const auto work = ThreeSignatureWork();
    struct Case {
        int tick;
        int bar;
    };
    // The last tick before a boundary still belongs to the earlier bar. Tick 6719 is bar 2 plus
    // 2879 / 1440 cut to 1, hence bar 3. Negative ticks are held at bar 0.
    for (const Case& c : {Case{3839, 1}, Case{3840, 2}, Case{6719, 3}, Case{6720, 4}, Case{-5, 0}, Case{0, 0}}) {
        EXPECT_EQ(work->TickToBar(c.tick), c.bar) << c.tick;
    }
    struct Back {
        int bar;
        int tick;
    };
    // Bar 5 is one 6/8 bar past bar 4: 6720 + 1440. Unlike TickToBar, negative bars are
    // extrapolated, so bar -1 lies a full 4/4 bar before zero.
    for (const Back& c : {Back{3, 5280}, Back{5, 8160}, Back{-1, -1920}, Back{2, 3840}}) {
        EXPECT_EQ(work->BarToTick(c.bar), c.tick) << c.bar;
    }
}

TEST(BeatListTest, IdentityNotValue) {
    const auto work = ThreeSignatureWork();
    const auto twin = std::make_shared<Beat>(2, 3, 4);
    EXPECT_EQ(work->IndexOfBeat(twin), -1);
    // The twin equals the listed signature in value but is not in the list, so its start is 0 and
    // not 3840. Adding it fails because bar 2 is occupied.
    EXPECT_EQ(work->BeatStartTick(twin), 0);
    EXPECT_EQ(work->IndexOfBeat(work->GetBeat(2)), 2);
    EXPECT_FALSE(work->AddBeat(twin));
}

TEST(BeatListTest, EditsThroughSettersAndModifyBeat) {
    const auto work = ThreeSignatureWork();
    // Start ticks are seen to follow the numerator without a sort: two bars of 2 * 480 end at
    // 1920.
    work->GetBeat(0)->set_numerator(2);  // 2/4: the later starts move at once
    EXPECT_EQ(work->BeatStartTick(work->GetBeat(1)), 1920);
    EXPECT_EQ(work->TickToBar(1920), 2);
    work->SortBeats();
    EXPECT_EQ(work->BeatStartTick(work->GetBeat(2)), 1920 + 2880);
    work->ModifyBeat(0, 4, 4);
    EXPECT_EQ(work->BeatStartTick(work->GetBeat(2)), 6720);
    work->GetBeat(2)->set_pos(1);  // out of order until the sort
    EXPECT_EQ(work->GetBeat(1)->pos(), 2);
    work->SortBeats();
    EXPECT_EQ(work->GetBeat(1)->pos(), 1);
    // After the sort the 6/8 stands at bar 1 and the 3/4 at bar 2, which begins after one 4/4 bar
    // and one 6/8 bar.
    EXPECT_EQ(work->BeatStartTick(work->GetBeat(2)), 1920 + 1440);
}

TEST(BeatListTest, ZeroValuesFromBrokenFilesNeverDivideByZero) {
    Work work;
    work.AddBeat(0, 0, 4);
    work.AddBeat(2, 3, 0);
    EXPECT_EQ(Work::BarTicks(work.GetBeat(0)), 0);
    EXPECT_EQ(work.TickToBar(0), 2);  // the zero-length bars end at once
    // A zero denominator is treated as a quarter, so this 3/0 bar lasts 3 * 480 = 1440 ticks and
    // tick 1440 opens bar 3.
    EXPECT_EQ(Work::BeatUnitTicks(work.GetBeat(1)), 480);
    EXPECT_EQ(work.TickToBar(1440), 3);
    Work empty;
    EXPECT_EQ(empty.TickToBar(5000), 0);
    // With no signatures a bar counts as 1920 ticks for this direction, while TickToBar answers 0
    // for tick 5000.
    EXPECT_EQ(empty.BarToTick(2), 3840);
}

TEST(BeatListTest, InvalidIndicesLog) {
    QtMessageCapture messages;
    const auto work = ThreeSignatureWork();
    EXPECT_EQ(work->GetBeat(3), nullptr);
    work->RemoveBeat(7);
    work->ModifyBeat(-2, 3, 4);
    EXPECT_EQ(work->beat_count(), 3);
    EXPECT_EQ(QtMessageCapture::Lines(), QStringList({"get beat invalid index: 3", "remove beat invalid index: 7",
                                                       "modify beat invalid index: -2"}));
}

TEST(KeyListTest, KeyChangesAtBarLines) {
    const auto work = ThreeSignatureWork();
    work->AddTone(0, "-");
    work->AddTone(2, "E小调");
    // Keys are stored by bar but looked up by tick, so the change at bar 2 takes effect at 3840,
    // after two 4/4 bars.
    EXPECT_EQ(work->ToneAt(3839)->text(), "-");
    EXPECT_EQ(work->ToneAt(3840)->text(), "E小调");
    EXPECT_EQ(Work().ToneAt(0), nullptr);
}

TEST(KeyListTest, ModifyToneKeepsOrderAndModifyMarkSorts) {
    Work work;
    work.AddTone(0, "C大调");
    work.AddTone(4, "D大调");
    work.GetTone(1)->set_pos(-1);
    // ModifyTone leaves the order alone: the entry at bar -1 stays at index 1 even though it now
    // belongs first.
    work.ModifyTone(1, "G大调");
    EXPECT_EQ(work.GetTone(1)->text(), "G大调");
    EXPECT_EQ(work.GetTone(1)->pos(), -1);

    work.AddMark(100, "a");
    work.AddMark(200, "b");
    work.GetMark(1)->set_pos(50);
    // The text is written to index 0 first and the list sorted afterwards, so "c" ends up at index
    // 1 and the moved "b" at 50 comes to the front.
    EXPECT_TRUE(work.ModifyMark(0, "c"));
    EXPECT_EQ(work.GetMark(0)->text(), "b");
    EXPECT_FALSE(work.AddMark(50, "again"));
    EXPECT_TRUE(work.RemoveMark(0));
    EXPECT_EQ(work.mark_count(), 1);
}

TEST(KeyListTest, RapPitchOfKeyTexts) {
    struct Case {
        const char* text;
        int pitch;
    };
    // Different keys can share a pitch, such as E小调 and B大调 at 59, so the key cannot be recovered
    // from it. The sharp must be the character ♯; with an ASCII # the text gives 60, the same as
    // "-" and the empty text.
    for (const Case& c : {Case{"E小调", 59}, Case{"B大调", 59}, Case{"F♯大调", 61}, Case{"-", 60}, Case{"C大调", 60},
                          Case{"F#大调", 60}, Case{"G小调", 55}, Case{"A♭大调", 56}, Case{"A大调", 57},
                          Case{"B♭小调", 58}, Case{"E♭大调", 58}, Case{"F大调", 60}, Case{"D♭大调", 61},
                          Case{"D小调", 62}, Case{"", 60}}) {
        EXPECT_EQ(Work::KeyTextToRapPitch(QString::fromUtf8(c.text)), c.pitch) << c.text;
    }
}

TEST(GridTest, GridTicks) {
    Work work;
    struct Case {
        int numerator;
        int denominator;
        int cells;
        bool triplets;
        int ticks;
    };
    // Eight cells make 1920 / 8 = 240 ticks and triplets take two thirds, 160. Two straight cells
    // give one beat of 480, not 960, while two triplet cells give 960 * 2 / 3 = 640. Zero cells do
    // not divide, and a huge count still leaves one tick.
    for (const Case& c : {Case{4, 4, 8, false, 240}, Case{4, 4, 8, true, 160}, Case{4, 4, 2, false, 480},
                          Case{4, 4, 2, true, 640}, Case{6, 8, 16, false, 120}, Case{4, 4, 0, true, 320},
                          Case{4, 0, 8, false, 240}, Case{4, 4, 100000, false, 1}}) {
        work.set_piano_cells(c.cells);
        work.set_is_triplets(c.triplets);
        EXPECT_EQ(work.GridTicks(std::make_shared<Beat>(0, c.numerator, c.denominator)), c.ticks)
            << c.numerator << "/" << c.denominator << " cells " << c.cells << " triplets " << c.triplets;
    }
}

TEST(GridTest, BeatAtTick) {
    const auto work = ThreeSignatureWork();
    work->set_duration(5000);
    EXPECT_EQ(work->GetBeatAtTick(0), work->GetBeat(0));
    EXPECT_EQ(work->GetBeatAtTick(-1), work->GetBeat(0));
    EXPECT_EQ(work->GetBeatAtTick(3840), work->GetBeat(1));
    EXPECT_EQ(work->GetBeatAtTick(5000), work->GetBeat(2));  // starts after the duration
    QtMessageCapture messages;
    // With no signatures the search ends at index -1, which reaches the index check and is logged,
    // and null comes back.
    EXPECT_EQ(Work().GetBeatAtTick(10), nullptr);
    EXPECT_EQ(QtMessageCapture::Lines(), QStringList({"get beat invalid index: -1"}));
}

}  // namespace
}  // namespace quorvel
