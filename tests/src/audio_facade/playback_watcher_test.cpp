/*
 * Checks when PlaybackWatcher starts and pauses the engine's transport as rendering answers arrive
 * and the playhead moves. The fixture puts one pattern with two adjoining fragments on a sing
 * track, and RenderingRequests::Answer plays the renderer's part, so no step has to wait. Two
 * states are kept apart: the play state in control says what was asked for, context->isPlaying()
 * whether the engine runs.
 */
#include "facade_fixture.h"
#include "view/edit/audio/playback_watcher.h"

namespace quorvel {
namespace {

using test::RenderingRequests;

class PlaybackWatcherTest : public test::FacadeTest {
protected:
    void SetUp() override {
        test::FacadeTest::SetUp();
        auto track = AddSingTrack();
        bridge->AddTrack(track, true);
        phrase = std::make_shared<SingPattern>(0, 7680);
        track->AddPattern(phrase);
        bridge->AddPattern(phrase);
        // Neither fragment is sung yet. They meet at 2.0, so a playhead at 0.5 lies in 21 and one
        // at 2.5 in 22.
        phrase->SetFragmentState(21, 0.0, 2.0, false);
        phrase->SetFragmentState(22, 2.0, 4.0, false);
    }

    std::shared_ptr<SingPattern> phrase;
};

TEST_F(PlaybackWatcherTest, TransportFollowsWhetherThePlayheadIsRendered) {
    PlaybackWatcher watcher(control);
    QSignalSpy rendering(control, &AudioControl::SetRenderStatus);
    control->SetPlayPosition(0.5, false);
    control->Play();
    EXPECT_FALSE(context->isPlaying());

    RenderingRequests::Answer(1);  // handled, the playhead's fragment not yet sung
    EXPECT_FALSE(context->isPlaying());
    ASSERT_EQ(rendering.count(), 1);
    EXPECT_TRUE(rendering.last().at(0).toBool());

    RenderingRequests::Answer(4, phrase->id, 21);
    EXPECT_TRUE(phrase->fragment_states().value(21).done);
    EXPECT_TRUE(context->isPlaying());
    EXPECT_FALSE(rendering.last().at(0).toBool());

    // Running into the next, unsung fragment pauses the engine but not the play state.
    control->UpdatePosition(2.5);
    EXPECT_FALSE(context->isPlaying());
    EXPECT_TRUE(control->IsPlaying());
    EXPECT_TRUE(rendering.last().at(0).toBool());

    RenderingRequests::Answer(4, phrase->id, 22);
    EXPECT_TRUE(context->isPlaying());
}

TEST_F(PlaybackWatcherTest, NothingStartsWithoutPlayOrDuringRecording) {
    PlaybackWatcher watcher(control);
    phrase->FlagFragment(21);
    control->UpdatePosition(0.5);
    RenderingRequests::Answer(1);
    EXPECT_FALSE(context->isPlaying());

    // The play state is now on, so recording is what holds the transport back here.
    control->set_recording(true);
    control->SetPlayState(true);
    control->UpdatePosition(0.6);
    EXPECT_FALSE(context->isPlaying());
    control->set_recording(false);
}

}  // namespace
}  // namespace quorvel
