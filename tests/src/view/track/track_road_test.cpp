#include <QImage>

#include "track_view_fixture.h"

namespace quorvel::test {
namespace {

using TrackRoadTest = TrackViewTest;

// Add a singing track, lengthen its pattern by two beats, move it to 1920, undo
// the move: the lengthened pattern is back at 0, shown once and held by the engine.
TEST_F(TrackRoadTest, LengthenMoveAndUndoKeepsModelItemAndEngineInStep) {
    state->x_axis()->set_scale_factor(0.5);  // the whole default pattern in view
    ASSERT_TRUE(state->AddNewSingTrack());
    const auto track = std::static_pointer_cast<SingTrack>(work->GetTrack(0));
    const auto pattern = std::static_pointer_cast<SingPattern>(track->GetPattern(0));
    scene()->clearSelection();

    Drag(PointAt(21120 - 40, 0), PointAt(21120 + 960, 0));
    ASSERT_EQ(pattern->play_dur(), 22080);
    Drag(PointAt(10000, 0), PointAt(10000 + 1920, 0));
    ASSERT_EQ(pattern->real_pos(), 1920);

    Undo();
    EXPECT_EQ(pattern->real_pos(), 0);
    EXPECT_EQ(pattern->play_dur(), 22080);
    EXPECT_EQ(pattern->real_dur(), 22080);
    EXPECT_EQ(state->pattern_items().size(), 1u);
    EXPECT_EQ(scene()->items().size(), 1);
    EXPECT_EQ(state->FindPatternItem(pattern)->pos().x(), 0.0);
    EXPECT_TRUE(EngineHolds(*pattern));

    const QImage picture = widget->grab().toImage();
    picture.save(QStringLiteral("/tmp/track_view_road.png"));
    EXPECT_FALSE(picture.isNull());
}

}  // namespace
}  // namespace quorvel::test
