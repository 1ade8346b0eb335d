#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include "track_view_fixture.h"
#include "models/service/piano_module_service.h"
#include "models/provider/model_provider.h"
#include "view/graphics/base_scrollbar.h"
#include "view/track/control_area_height.h"
#include "view/graphics/view_mapping.h"
#include "view/track/item/sing_pattern_item.h"
#include "works/bean/note.h"

namespace quorvel::test {
namespace {

// At factor 1 a tick is 0.1 px and a row 76 px; the grid is one beat (480 ticks).
using TrackDragTest = TrackViewTest;

TEST_F(TrackDragTest, GroupMovedLeftStopsWhenItsFirstItemReachesZero) {
    const auto upper = NewSingTrack();
    const auto lower = NewSingTrack();
    const auto first = AddSingPattern(upper, 1920, 1920);
    const auto second = AddSingPattern(lower, 2880, 1920);
    state->FindPatternItem(first)->setSelected(true);
    state->FindPatternItem(second)->setSelected(true);

    Drag(PointAt(2400, 0), PointAt(100, 0));
    EXPECT_EQ(first->real_pos(), 0);
    EXPECT_EQ(second->real_pos(), 960);
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("分片位置、长度改变"));
}

TEST_F(TrackDragTest, EdgesKeepTheShortestPartAndGrowTheContent) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 1920);
    // Right edge dragged to nearly nothing leaves one beat (presses 2 px inside the ends).
    Drag(PointAt(1900, 0), PointAt(200, 0));
    EXPECT_EQ(pattern->play_dur(), 480);

    // Right edge past the content: the content grows to cover it.
    Drag(PointAt(460, 0), PointAt(2880, 0));
    EXPECT_EQ(pattern->play_dur(), 2880);
    EXPECT_EQ(pattern->real_dur(), pattern->play_pos() + pattern->play_dur());
    EXPECT_EQ(stack()->count(), 2);

    // Left edge past the right end: one beat that ends at the old end.
    Drag(PointAt(20, 0), PointAt(2800, 0));
    EXPECT_EQ(pattern->play_pos(), 2400);
    EXPECT_EQ(pattern->play_dur(), 480);
    EXPECT_EQ(pattern->real_pos(), 0);
}

TEST_F(TrackDragTest, AudioRightEdgeStopsAtTheEndOfItsAudio) {
    const auto track = NewAudioTrack();
    const auto pattern = AddAudioPattern(track, 0, 2.0);  // 1920 ticks of audio
    pattern->set_play_duration_time(1.0);
    pattern->set_play_dur(960);
    state->RefreshAllPatternItems();
    Drag(PointAt(940, 0), PointAt(4800, 0));
    EXPECT_EQ(state->FindPatternItem(pattern)->GetPlayDur(), 1920);
}

TEST_F(TrackDragTest, AudioShorterThanABeatKeepsItsLengthWhenItsLeftEdgeIsDragged) {
    const auto track = NewAudioTrack();
    const auto pattern = AddAudioPattern(track, 1920, 0.05);  // 48 ticks of audio, under 5 px
    // A press on its left edge that wanders off sideways or down trims it to nothing
    // less than its audio, and never longer than the audio.
    for (const QPoint to : {PointAt(1930, 0, 0.95), PointAt(2400, 0)}) {
        Drag(PointAt(1930, 0), to);
        EXPECT_EQ(pattern->play_pos(), 0);
        EXPECT_EQ(pattern->play_dur(), 48);
        EXPECT_EQ(pattern->real_dur(), 48);
    }
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(TrackDragTest, MoveAcrossTimeAndTrackIsOneStepOfThreeAndWrongKindSpringsBack) {
    const auto top = NewSingTrack();
    const auto audio = NewAudioTrack();
    const auto middle = NewSingTrack();
    const auto bottom = NewSingTrack();
    const auto refused = AddSingPattern(top, 0, 1920);
    const auto moved = AddSingPattern(middle, 0, 1920);
    state->FindPatternItem(refused)->setSelected(true);
    state->FindPatternItem(moved)->setSelected(true);

    // One row down and two beats later: the top pattern would land on the audio row.
    Drag(PointAt(960, 0), PointAt(1920, 1));
    EXPECT_EQ(top->IndexOfPattern(refused), 0);
    EXPECT_EQ(refused->real_pos(), 0);
    EXPECT_EQ(state->FindPatternItem(refused)->pos().y(), 0.0);
    EXPECT_EQ(middle->pattern_count(), 0);
    ASSERT_EQ(bottom->pattern_count(), 1);
    EXPECT_EQ(moved->real_pos(), 960);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), QStringLiteral("移动分片到其他轨道"));
    EXPECT_EQ(stack()->command(0)->childCount(), 3);
    BasePatternItem* item = state->FindPatternItem(moved);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->track(), std::static_pointer_cast<Track>(bottom));
    EXPECT_EQ(state->pattern_items().size(), 2u);

    Undo();
    EXPECT_EQ(middle->pattern_count(), 1);
    EXPECT_EQ(moved->real_pos(), 0);
    EXPECT_EQ(state->pattern_items().size(), 2u);
}

TEST_F(TrackDragTest, ClickBelowDragDistancePushesNothingAndSeeksSnapped) {
    const auto track = NewSingTrack();
    AddSingPattern(track, 0, 1920);
    Click(PointAt(1000, 0));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(PlayheadTick(), 960);
}

TEST_F(TrackDragTest, BlockedEditingIgnoresClicksDragsAndBands) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 1920);
    control->set_params_ready(false);
    Drag(PointAt(960, 0), PointAt(2880, 0));
    Click(PointAt(5000, 0));
    Drag(PointAt(3000, 1, 0.9), PointAt(100, 0, 0.1));
    control->set_params_ready(true);
    EXPECT_EQ(pattern->real_pos(), 0);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(PlayheadTick(), 0);
    EXPECT_TRUE(scene()->selectedItems().isEmpty());

    // The same band while editing selects what it covers.
    Drag(PointAt(3000, 1, 0.9), PointAt(100, 0, 0.1));
    EXPECT_EQ(scene()->selectedItems().size(), 1);
}

TEST_F(TrackDragTest, PressOnOpenLanesStartsNoRubberBand) {
    ModelProvider* settings = Singleton<ModelProvider>::Instance();
    if (settings->Provider(kLocalProvider) == nullptr) {
        settings->CreateLocalProvider();
    }
    settings->SetSetting("preferences", "preferences_control_area", true);
    state->y_axis()->set_offset_y(ControlAreaHeight(false));
    emit state->y_axis()->TrackHeightChanged();
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 1920);
    EXPECT_EQ(state->FindPatternItem(pattern)->pos().y(), 130.0);

    // From the lane band down over the pattern: nothing is selected.
    const QPoint on_lanes = widget->mapFromScene(QPointF(3000 * 0.1, 60));
    Drag(on_lanes, PointAt(100, 0));
    EXPECT_TRUE(scene()->selectedItems().isEmpty());
    settings->SetSetting("preferences", "preferences_control_area", false);
}

TEST_F(TrackDragTest, DoubleClickAsksPianoRollForClickedPitch) {
    const auto track = NewSingTrack();
    const auto empty = AddSingPattern(track, 0, 1920);
    const auto filled = AddSingPattern(track, 3840, 1920);
    filled->AddNote(std::make_shared<Note>(0, 480, 60));
    filled->AddNote(std::make_shared<Note>(480, 480, 72));
    QSignalSpy jumps(Singleton<PianoModuleService>::Instance(), &PianoModuleService::JumpPatternViewPort);
    // A selected item is 74 px high: y = 37 is halfway between its margins.
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(4800, 0, 37.0 / 76));
    ASSERT_EQ(jumps.size(), 1);
    EXPECT_EQ(jumps.at(0).at(0).toInt(), 4800);
    EXPECT_NEAR(jumps.at(0).at(1).toDouble(), 66.0, 0.05);
    auto* without_notes = static_cast<SingPatternItem*>(state->FindPatternItem(empty));
    without_notes->setSelected(true);
    EXPECT_NEAR(without_notes->PitchAt(37.0), 63.5, 0.05);
}

TEST_F(TrackDragTest, ScrollBarGripsZoomAroundTheOppositeEdge) {
    auto* bar = widget->hor_scrollbar();
    widget->horizontalScrollBar()->setValue(2000);
    const int right = viewport()->rect().right();
    const double right_tick = MapViewXToScene(widget.get(), right) / state->x_axis()->UnitPixels();
    emit bar->userAskChangeScaleBegin(1);
    emit bar->userAskChangeScale(0.5);
    EXPECT_DOUBLE_EQ(state->x_axis()->scale_factor(), 2.0);
    EXPECT_NEAR(MapViewXToScene(widget.get(), right) / state->x_axis()->UnitPixels(), right_tick, 1.0);

    const int left_tick = static_cast<int>(MapViewXToScene(widget.get(), 0) / state->x_axis()->UnitPixels());
    emit bar->userAskChangeScaleBegin(0);
    emit bar->userAskChangeScale(2.0);
    EXPECT_DOUBLE_EQ(state->x_axis()->scale_factor(), 1.0);
    EXPECT_NEAR(MapViewXToScene(widget.get(), 0) / state->x_axis()->UnitPixels(), left_tick, 10.0);

    QWheelEvent wheel(QPointF(100, 100), widget->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &wheel);
    EXPECT_DOUBLE_EQ(state->y_axis()->scale_factor(), 1.0);
}


// A right click while the left button drags patterns leaves the drag to its own
// release: it committed the drag half way and opened the menu under the held
// button, and the rest of the drag then moved only the playhead.
TEST_F(TrackDragTest, RightClickDuringADragLeavesTheDragToItsRelease) {
    const auto track = NewSingTrack();
    const auto pattern = AddSingPattern(track, 0, 1920);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(960, 0));
    QTest::mouseMove(viewport(), PointAt(1920, 0));
    QTest::mouseMove(viewport(), PointAt(2880, 0));
    const QPoint at = PointAt(2880, 0);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton | Qt::RightButton
                                                                       : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent right(type, at, viewport()->mapToGlobal(at), Qt::RightButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &right);
    }
    QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(top) != nullptr && top->isVisible()) {
            ADD_FAILURE() << "the pattern menu opened during the drag";
            top->close();
        }
    }
    EXPECT_EQ(pattern->real_pos(), 0);
    EXPECT_EQ(stack()->count(), 0);

    QTest::mouseMove(viewport(), PointAt(4800, 0));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, PointAt(4800, 0));
    EXPECT_EQ(pattern->real_pos(), 3840);
    EXPECT_EQ(stack()->count(), 1);
}

}  // namespace
}  // namespace quorvel::test
