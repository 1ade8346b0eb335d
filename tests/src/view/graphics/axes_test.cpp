/*
 * Checks how the time axis turns pixels, ticks and seconds into one another, where it snaps, how
 * far each axis can zoom, and which grid lines are drawn. The axis tests build a real view over a
 * work through the fixture, while the grid tests call free functions with plain numbers. The
 * expected values rest on 480 ticks per beat and 0.1 pixels per tick at factor 1.0.
 */
#include <QSignalSpy>

#include "timeline_fixture.h"
#include "view/graphics/grid_lines.h"
#include "view/graphics/keyboard_state.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/track_scale_y_axis.h"

namespace quorvel {
namespace {

using test::TimelineTest;

class AxesTest : public TimelineTest {};

TEST_F(AxesTest, SnapsBackToTheCellStartCountedFromTheBarLine) {
    struct Row {
        bool track_view;
        int numerator;
        int cells;
        bool triplets;
        int tick;
        int snapped;
    };
    // The track view snaps to 480 ticks whatever the piano cells, while 16 piano cells give 120
    // ticks, or 80 as triplets. In the last row the 3/4 bar starts at 1440 and a cell is 320: 2500
    // lies 1060 past the bar line, three whole cells are 960, so the result is 2400. Counting from
    // tick 0 would give 2240.
    const Row rows[] = {
        {true, 4, 8, false, 0, 0},        {true, 4, 8, false, 479, 0},      {true, 4, 8, false, 480, 480},
        {true, 4, 8, false, 959, 480},    {false, 4, 16, false, 1000, 960}, {false, 4, 16, true, 1000, 960},
        {false, 4, 16, true, 1050, 1040}, {false, 3, 4, true, 2500, 2400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "track " << row.track_view << " " << row.numerator << "/4 cells "
                                        << row.cells << " triplets " << row.triplets << " tick " << row.tick);
        MakeView(row.track_view);
        work->ModifyBeat(0, row.numerator, 4);
        work->set_piano_cells(row.cells);
        work->set_is_triplets(row.triplets);
        // The pixel check after this adds 0.01, a tenth of a tick, so that rounding in tick * 0.1
        // cannot drop 480 into the cell before it.
        EXPECT_EQ(axis()->SnapTick(row.tick, false), row.snapped);
        // Scene x of the tick at factor 1.0 is tick × 0.1.
        EXPECT_EQ(axis()->PixelToTick(row.tick * 0.1 + 0.01), row.snapped);
    }
}

TEST_F(AxesTest, CtrlAndTheSnapSwitchLeaveTicksUnsnappedUnlessForced) {
    MakeView(false);
    work->set_piano_cells(16);  // 120-tick cells
    // 100 pixels are tick 1000, which falls back to 960, the eighth 120-tick cell.
    EXPECT_EQ(axis()->PixelToTick(100.0), 960);
    EXPECT_EQ(axis()->ViewXToSnappedTick(100.0), 960);
    {
        // Ctrl is held only within this block. The second argument of SnapTick forces snapping in
        // spite of it.
        test::HeldControl ctrl(view.get());
        ASSERT_TRUE(IsControlHeld());
        EXPECT_EQ(axis()->PixelToTick(100.0), 1000);
        EXPECT_EQ(axis()->ViewXToSnappedTick(100.0), 1000);
        EXPECT_EQ(axis()->SnapTick(1000, false), 1000);
        EXPECT_EQ(axis()->SnapTick(1000, true), 960);
    }
    EXPECT_FALSE(IsControlHeld());

    work->set_is_open_adsorb(false);
    EXPECT_EQ(axis()->PixelToTick(100.0), 1000);
    EXPECT_EQ(axis()->SnapTick(1000, true), 960);
    // The default note length stays one cell even with snapping switched off.
    EXPECT_EQ(axis()->DefaultNoteLength(1000), 120);
    // −0.5 ticks truncate toward zero.
    EXPECT_EQ(axis()->PixelToTick(-0.05), 0);
}

TEST_F(AxesTest, TimeAxisZoomLimitsFollowTheViewKindAndTheViewport) {
    for (const bool track_view : {false, true}) {
        SCOPED_TRACE(track_view);
        MakeView(track_view);
        QSignalSpy changed(axis(), &BaseScale::ScaleChanged);
        axis()->set_scale_factor(1e9);
        EXPECT_DOUBLE_EQ(axis()->scale_factor(), track_view ? 3000.0 : 30.0);
        axis()->set_scale_factor(0.0);
        // The lower limit is the factor at which the whole work just fills the width of the
        // viewport.
        const double fit = viewport()->width() / 0.1 / work->duration();
        EXPECT_DOUBLE_EQ(axis()->scale_factor(), fit);
        axis()->set_scale_factor(2.0);
        axis()->set_scale_factor(2.0);
        // Four calls give four signals: the repeated 2.0 is announced too, though nothing changed.
        EXPECT_EQ(changed.count(), 4);
        // The lower limit follows a wider viewport at the next resize.
        axis()->set_scale_factor(0.0);
        view->resize(2400, 600);
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(axis()->scale_factor(), viewport()->width() / 0.1 / work->duration());
    }
}

TEST_F(AxesTest, AWorkWithoutLengthHasNoLowerLimitAndKeepsAUsableFactor) {
    MakeView(false);
    work->set_duration(0);
    // Without a duration no fitting factor exists, and the negative limit lets a value as small as
    // 0.001 through.
    EXPECT_LT(axis()->MinScale(), 0.0);
    axis()->set_scale_factor(0.001);
    EXPECT_DOUBLE_EQ(axis()->scale_factor(), 0.001);
    QSignalSpy changed(axis(), &BaseScale::ScaleChanged);
    for (const double bad : {0.0, -3.0, std::nan("")}) {
        axis()->set_scale_factor(bad);
        EXPECT_DOUBLE_EQ(axis()->scale_factor(), 0.001);
    }
    // Zero, negative and NaN factors are dropped, yet each call still emits the signal.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(AxesTest, RowAxesKeepTheirRowsWithinTheirHeights) {
    PianoScaleYAxis keys(1.0);
    TrackScaleYAxis tracks(1.0);
    struct Row {
        BaseScale* axis;
        double asked;
        double row_pixels;
    };
    // At factor 1.0 a key row is 19 pixels high and a track row 76. Keys are held between 8 and
    // 128 pixels, tracks between 76 and 160, so a track row cannot shrink below its plain height.
    for (const Row& row : {Row{&keys, 1e9, 128.0}, Row{&keys, 0.0, 8.0}, Row{&keys, 2.0, 38.0},
                           Row{&tracks, 1e9, 160.0}, Row{&tracks, 0.0, 76.0}, Row{&tracks, 1.5, 114.0}}) {
        row.axis->set_scale_factor(row.asked);
        EXPECT_NEAR(row.axis->UnitPixels(), row.row_pixels, 1e-9) << row.axis->metaObject()->className() << " "
                                                                  << row.asked;
    }
    keys.set_scale_factor(1.0);
    EXPECT_DOUBLE_EQ(keys.KeyTopSceneY(127), 0.0);
    // Rows count down from key 127 at the top, so key 60 has 67 rows above it. The middle of its
    // row reads as 60.5.
    EXPECT_DOUBLE_EQ(keys.KeyTopSceneY(60), 67 * 19.0);
    EXPECT_DOUBLE_EQ(keys.SceneYToPitch(67 * 19.0 + 9.5), 60.5);
}

TEST_F(AxesTest, ConvertsBetweenViewSceneTicksAndSecondsOfAScrolledView) {
    MakeView(false);
    axis()->set_scale_factor(2.0);  // 0.2 px per tick
    hbar()->setValue(1000);
    // View x 0 is scene x 1000, tick 5000; at 120 bpm a second is 960 ticks.
    EXPECT_DOUBLE_EQ(axis()->SecondsToSceneX(1.0), 192.0);
    // Six seconds are 5760 ticks or 1152 scene pixels, which is 152 in the view after the scroll
    // of 1000.
    EXPECT_DOUBLE_EQ(axis()->SecondsToViewX(6.0), 6 * 960 * 0.2 - 1000);
    EXPECT_DOUBLE_EQ(axis()->ViewXToSeconds(0.0), 5000.0 / 960);
    // View x 10 is scene x 1010, and 1010 / 0.2 is 5050. Snapping takes off the 10 ticks beyond
    // the fifth cell after 3840, giving 5040.
    EXPECT_EQ(axis()->ViewXToTick(10), 5050);
    EXPECT_EQ(axis()->TickToViewX(5050), 10);
    // 240-tick cells from the bar line at 3840.
    EXPECT_EQ(axis()->ViewXToSnappedTick(10.0), 5040);
}

TEST(GridLinesTest, StepCoarsensThroughCellsBeatsAndBars) {
    struct Row {
        int beat;
        int bar;
        int cell;
        double pixels_per_tick;
        long long step;
    };
    // A step has to be at least 20 pixels wide. In the row of whole bars, three bars are 5760
    // ticks or about 16.5 pixels, so four are needed. In the last row 20 pixels are 20000000
    // ticks, which is 10416.7 bars and rounds up to 10417.
    const Row rows[] = {
        {480, 1920, 120, 8.0 / 120, 480},   // 240 (16 px), 120, then the beat (32 px)
        {480, 1920, 120, 21.0 / 120, 120},  // the cell itself is wide enough
        {480, 1920, 120, 16.0 / 240, 480},  // 240 is 16 px: not yet
        {480, 1920, 480, 21.0 / 960, 960},     // two beats
        {480, 1440, 320, 21.0 / 480, 480},     // 3/4 triplets: gcd 160, then the beat
        {480, 1920, 120, 20.0 / 7000, 7680},   // whole bars: 4 of them
        {480, 1920, 120, 1e-6, 10417 * 1920},  // far out, found at once
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GridStepTicks(row.beat, row.bar, row.cell, row.pixels_per_tick), row.step)
            << row.beat << " " << row.bar << " " << row.cell << " " << row.pixels_per_tick;
    }
}

TEST(GridLinesTest, LinesAreClassifiedWithinEachTimeSignatureSpan) {
    Work work;
    work.AddTempo(0, 120.0f);
    work.AddBeat(0, 4, 4);
    work.AddBeat(2, 3, 4);  // 3/4 from tick 3840
    work.set_duration(20000);
    // 480-tick steps, piano roll with 8 cells (240 ticks, too narrow to draw).
    std::vector<std::pair<int, GridLine::Kind>> found;
    // The margin lies only on the left: the lines stop at 6720, the last step before the requested
    // end of 6800.
    for (const GridLine& line : GridLinesBetween(work, false, 20.0 / 480, 4000, 6800)) {
        found.emplace_back(line.tick, line.kind);
    }
    // One bar of margin reaches back to 3840 − 1440 = 2400, which lies mid-bar in
    // 4/4: a beat line there, not a bar line.
    const std::vector<std::pair<int, GridLine::Kind>> expected = {
        {2400, GridLine::kBeat}, {2880, GridLine::kBeat}, {3360, GridLine::kBeat}, {3840, GridLine::kBar},
        {4320, GridLine::kBeat}, {4800, GridLine::kBeat}, {5280, GridLine::kBar},  {5760, GridLine::kBeat},
        {6240, GridLine::kBeat}, {6720, GridLine::kBar},
    };
    EXPECT_EQ(found, expected);
    // The last span ends at the work's end.
    const std::vector<GridLine> tail = GridLinesBetween(work, true, 20.0 / 480, 19000, 30000);
    ASSERT_FALSE(tail.empty());
    // The request runs to 30000 but the work ends at 20000. The last 480-tick step before that end
    // is 19680.
    EXPECT_LT(tail.back().tick, 20000);
}

}  // namespace
}  // namespace quorvel
