/*
 * Checks how the control area's lanes share the space above the tracks and which input reaches
 * them. Settings decide which lanes are shown, Relayout stacks them, and the total height becomes
 * the top offset of the track rows. Mouse events go through the scene's router, while the strips'
 * add buttons and the menus work through signals on the track state. The tests therefore change
 * settings first, then relayout or emit, and read the result from the bands, the work's entry
 * counts, the undo stack or the screen.
 */
#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QMenu>

#include "lanes_fixture.h"
#include "view/track/lane_strip.h"
#include "models/service/track_module_service.h"
#include "util/style_constants.h"
#include "view/edit/audio/audio_control.h"
#include "view/track/beat_area_op.h"
#include "view/track/format_tick_label.h"
#include "view/track/mark_area_op.h"
#include "view/track/tempo_area_op.h"
#include "view/track/tone_area_op.h"

namespace quorvel::test {
namespace {

using LaneRouterTest = LanesTest;

// Heights follow from a 2 px margin and 32 px per shown lane: with marks and time signature only,
// the latter moves up to 34–66 and the area ends at 2 + 2 * 32 = 66.
struct BandCase {
    bool mark, tempo, beat, tone;
    QList<std::pair<int, int>> bands;  // of the shown lanes, in lane order
    int height;
};

TEST_F(LaneRouterTest, BandsStackTheShownLanesFromTheTopMargin) {
    const BandCase cases[] = {
        {true, true, true, true, {{2, 34}, {34, 66}, {66, 98}, {98, 130}}, 130},
        {false, false, false, true, {{2, 34}}, 34},
        {true, false, true, false, {{2, 34}, {34, 66}}, 66},
    };
    for (const BandCase& c : cases) {
        settings->SetSetting("preferences", "preferences_mark_track", c.mark);
        settings->SetSetting("preferences", "preferences_tempo_track", c.tempo);
        settings->SetSetting("preferences", "preferences_beat_track", c.beat);
        settings->SetSetting("preferences", "preferences_tone_track", c.tone);
        router()->Relayout();
        QList<std::pair<int, int>> bands;
        const std::pair<ControlOp*, bool> lanes[] = {{router()->mark_op(), c.mark},
                                                     {router()->tempo_op(), c.tempo},
                                                     {router()->beat_op(), c.beat},
                                                     {router()->tone_op(), c.tone}};
        for (const auto& [lane, shown] : lanes) {
            // The expected list has no place for hidden lanes, so their top and bottom are not
            // looked at.
            if (shown) {
                bands << std::make_pair(lane->top(), lane->bottom());
            }
        }
        EXPECT_EQ(bands, c.bands);
        EXPECT_EQ(ControlAreaHeight(false), c.height);
    }
}

// What the screen shows of the four bands: the window's backing store, which
// only a real repaint changes (a widget grab would paint afresh).
QImage ShownLanes(QWidget* viewport, QPoint top_left, QPoint bottom_right) {
    // A widget's update() only queues a paint; it has to be handled before the grab or the picture
    // would be the old one.
    QCoreApplication::processEvents();
    QWidget* window = viewport->window();
    // grabWindow counts from the window's corner, not the viewport's, hence the mapping. The lower
    // right point is exclusive, as width and height are plain differences.
    const QPoint origin = viewport->mapTo(window, top_left);
    const QPoint end = viewport->mapTo(window, bottom_right);
    return window->screen()->grabWindow(window->winId(), origin.x(), origin.y(), end.x() - origin.x(),
                                        end.y() - origin.y()).toImage();
}

// Each list change repaints its lane at once, without the pointer passing by:
// an entry put in by a lane's add button, its undo and its redo.
TEST_F(LaneRouterTest, ListChangesRepaintTheLanesWithoutThePointer) {
    // Bar 2: no lane has an entry there yet.
    control->SetPlayPosition(4.5, true);
    // At 960 ticks a second 4.5 s is tick 4320, or x 432 at 0.1 px a tick, well inside the grabbed
    // strip.
    const QPoint from = At(0, 2);
    const QPoint to = At(1150, 130);
    const QImage plain = ShownLanes(viewport(), from, to);
    for (int lane = 0; lane < 4; ++lane) {
        area->strip(lane)->findChild<QPushButton*>(QStringLiteral("add_btn"))->click();
        // Exactly one undo step proves the insert took place; if it was refused, the toast says
        // why.
        ASSERT_EQ(stack()->index(), 1) << "lane " << lane << ": " << ToastText().toStdString();
        const QImage added = ShownLanes(viewport(), from, to);
        EXPECT_NE(added, plain) << "lane " << lane;
        Undo();
        EXPECT_EQ(ShownLanes(viewport(), from, to), plain) << "lane " << lane;
        Redo();
        EXPECT_EQ(ShownLanes(viewport(), from, to), added) << "lane " << lane;
        // Takes the entry out again, so the next lane starts from the plain picture and its insert
        // brings the index back to 1.
        Undo();
    }
}

// A press on the lanes is no press on empty track space: the selected pattern,
// and with it the piano roll's content, stays.
TEST_F(LaneRouterTest, LaneClickKeepsTheSelectedPattern) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 1920);
    BasePatternItem* item = state->pattern_items().at(pattern);
    item->setSelected(true);
    ASSERT_FALSE(state->selected_track_indexes().isEmpty());
    // An empty dialog stands in for the tempo editor, so the click on the label cannot block the
    // test.
    DialogSeams::Get().create_bpm_dialog = [] { return DialogSeams::BpmDialog{}; };
    // The value's label (which opens the editor) and the entry's block.
    for (const int x : {20, 300}) {
        Paint();
        MoveTo(At(x, kTempoY));
        ClickApart(Qt::LeftButton, Qt::NoModifier, At(x, kTempoY));
        EXPECT_TRUE(item->isSelected()) << x;
        EXPECT_EQ(state->selected_track_indexes(), QList<int>{0}) << x;
    }
}

TEST_F(LaneRouterTest, ClosedAreaRoutesNothingAndKeepsItsOpenHeight) {
    settings->SetSetting("preferences", "preferences_control_area", false);
    router()->Relayout();
    EXPECT_EQ(ControlAreaHeight(false), 0);
    EXPECT_EQ(ControlAreaHeight(true), 130);
    // Tick 960 has no tempo yet, so an insert there would succeed if the double click were routed.
    // The count of one is the tempo the work starts with.
    control->SetPlayPosition(1.0, true);
    DoubleClick(At(500, kTempoY));
    EXPECT_EQ(work->tempo_count(), 1);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(LaneRouterTest, PlaybackBlocksMouseEditingButNotTheAddButtons) {
    control->SetPlayPosition(1.0, true);
    control->SetPlayState(true);
    DoubleClick(At(500, kTempoY));
    EXPECT_EQ(work->tempo_count(), 1);
    // This is the signal the strip's add button emits; it does not pass through the mouse routing
    // that playback blocks.
    emit state->SnInsertTempo();
    control->SetPlayState(false);
    EXPECT_EQ(work->tempo_count(), 2);
}

TEST_F(LaneRouterTest, DoubleClickOnABandEdgeInsertsNothing) {
    control->SetPlayPosition(1.0, true);
    // Each of these is the bottom of one band and the top of the next, and a press there counts
    // for neither lane.
    for (int y : {34, 66, 98}) {
        DoubleClick(At(500, y));
    }
    EXPECT_EQ(work->tempo_count(), 1);
    EXPECT_EQ(work->beat_count(), 1);
    EXPECT_EQ(work->tone_count(), 1);
    EXPECT_EQ(work->mark_count(), 0);
}

TEST_F(LaneRouterTest, MainWindowMenuAsksTheHeaderToggle) {
    QSignalSpy clicks(state.get(), &TrackState::SnClickControlAreaButton);
    emit Singleton<TrackModuleService>::Instance()->SnRefreshControlAreaTrack();
    // More than one would switch the toggle back again.
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(LaneRouterTest, OpeningAnimatesTheTopOffsetAndMovesTheRows) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 1920);
    settings->SetSetting("preferences", "preferences_control_area", false);
    // The fixture's area was built open; a new one built with the setting off starts at offset
    // zero.
    area = std::make_unique<ControlArea>(state.get(), nullptr);
    EXPECT_EQ(state->y_axis()->offset_y(), 0.0f);

    settings->SetSetting("preferences", "preferences_control_area", true);
    emit state->SnOpenControlArea(true);
    // The offset is animated, so the test waits for the exact end value: 2 + 4 * 32 = 130.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->y_axis()->offset_y() == 130.0f; }, 1000)) << state->y_axis()->offset_y();
    EXPECT_EQ(area->height(), 130);
    // The pattern is on the first track, whose row starts right at the offset.
    EXPECT_EQ(state->FindPatternItem(pattern)->pos().y(), 130.0);
}

TEST_F(LaneRouterTest, HidingTheOnlyShownLaneClosesTheArea) {
    QSignalSpy clicks(state.get(), &TrackState::SnClickControlAreaButton);
    // The flags say which lanes are shown before the toggle, and lane 1 is tempo. Hiding it would
    // leave none, so the area is asked to close and the lane's own setting stays on.
    area->ToggleLane(1, {false, true, false, false});
    EXPECT_EQ(clicks.count(), 1);
    // The fallback is the opposite of the expected value, so a missing setting cannot pass; the
    // check further down does the same with true.
    EXPECT_TRUE(settings->GetBoolSetting("preferences", "preferences_tempo_track", false));

    // With others shown the lane goes and the area shrinks by one band.
    QSignalSpy relayouts(state.get(), &TrackState::SnControlAreaTypeChanged);
    area->ToggleLane(1, {true, true, true, true});
    EXPECT_EQ(relayouts.count(), 1);
    EXPECT_FALSE(settings->GetBoolSetting("preferences", "preferences_tempo_track", true));
    // One band less: 130 - 32 = 98. The time signature lane moves up from 66 to 34 to fill the
    // gap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->y_axis()->offset_y() == 98.0f; }, 1000)) << state->y_axis()->offset_y();
    EXPECT_EQ(router()->beat_op()->top(), 34);
}

TEST_F(LaneRouterTest, LaneMenuListsTheLanesWithTheirChecks) {
    // No Relayout follows, so the menu's checks have to come from the settings themselves.
    settings->SetSetting("preferences", "preferences_beat_track", false);
    QStringList texts;
    QList<bool> checks;
    area->show();
    QTest::mouseClick(area.get(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    auto* menu = area->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        texts << action->text();
        checks << action->isChecked();
    }
    EXPECT_EQ(texts, QStringList({"标记", " 曲速", " 拍号", " 调号"}));
    EXPECT_EQ(checks, QList<bool>({true, true, false, true}));
    EXPECT_EQ(menu->styleSheet(), check_menu_style);
    menu->close();
}

struct LabelCase {
    int tick;
    QString text;
};

// The cases assume 960 ticks a second and 1920 a bar, with bars counted from 1 and beats from 0.
// Tick 480 is thus 500 ms and beat 1 of bar 1. The last case is 3723 s: 62 min 3 s shows as 02:03
// because the hour is dropped, and 3574080 / 1920 = 1861.5 gives bar 1862, beat 2.
TEST_F(LaneRouterTest, TickLabelShowsTimeAndBarAtTheTick) {
    const LabelCase cases[] = {
        {0, "00:00:000\n1 | 0"},
        {48, "00:00:050\n1 | 0"},
        {480, "00:00:500\n1 | 1"},
        {3840, "00:04:000\n3 | 0"},
        // 8.075 s: rounded once, not truncated through the double's error.
        {7752, "00:08:075\n5 | 0"},
        {(3600 + 120 + 3) * 960, "02:03:000\n1862 | 2"},
    };
    for (const LabelCase& c : cases) {
        EXPECT_EQ(FormatTickLabel(c.tick), c.text) << c.tick;
    }
}

}  // namespace
}  // namespace quorvel::test
