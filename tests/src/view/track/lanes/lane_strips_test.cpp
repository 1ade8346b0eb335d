/*
 * Checks the lane strips of the control area on their own: a strip takes its first height from its
 * lane's setting and animates between flat and one band, and its add button only emits a signal on
 * the track state, which the lane answers by inserting the entry.
 */
#include <QPushButton>

#include "lanes_fixture.h"
#include "view/track/beat_area.h"
#include "view/track/mark_area.h"
#include "view/track/tempo_area.h"
#include "view/track/tone_area.h"

namespace quorvel::test {
namespace {

using LaneStripsTest = LanesTest;

TEST_F(LaneStripsTest, HiddenStripStartsFlatAndAnimatesOpen) {
    // Must precede the constructor, which picks the starting height.
    settings->SetSetting("preferences", "preferences_beat_track", false);
    BeatArea strip(state.get(), nullptr);
    EXPECT_EQ(strip.height(), 0);
    strip.AnimateOpen(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip.height() == 32; }, 2000)) << strip.height();
    strip.AnimateOpen(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip.height() == 0; }, 2000)) << strip.height();
}

TEST_F(LaneStripsTest, EachAddButtonEmitsItsSignalOncePerClick) {
    QSignalSpy marks(state.get(), &TrackState::SnInsertMark);
    QSignalSpy tempos(state.get(), &TrackState::SnInsertTempo);
    QSignalSpy beats(state.get(), &TrackState::SnInsertBeat);
    QSignalSpy tones(state.get(), &TrackState::SnInsertTone);
    const QList<QSignalSpy*> spies = {&marks, &tempos, &beats, &tones};
    for (int lane = 0; lane < 4; ++lane) {
        area->strip(lane)->findChild<QPushButton*>(QStringLiteral("add_btn"))->click();
        for (int other = 0; other < 4; ++other) {
            // Counts add up over the rounds: after lane 1, marks and tempos have one each and the
            // other two still none.
            EXPECT_EQ(spies[other]->count(), other <= lane ? 1 : 0) << lane << other;
        }
    }
    EXPECT_EQ(marks.first().first().toString(), QString());
    EXPECT_EQ(work->mark_count(), 1);  // the lane, not the strip, inserted it
}

}  // namespace
}  // namespace quorvel::test
