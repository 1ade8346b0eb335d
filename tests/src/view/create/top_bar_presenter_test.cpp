/*
 * Checks how the top bar reacts to a rendering failure, to a fragment answer for a removed
 * pattern, and to position and state signals. The tests click buttons or emit the signals
 * themselves, then read the controls, the play state and the recorded toasts.
 */
#include "top_tool_bar_fixture.h"

namespace quorvel::test {
namespace {

using Toast = RecordingTopToolBar::Toast;

TEST_F(TopToolBarTest, ARenderingFailurePausesWithItsMessageAsAnError) {
    for (const bool playing : {true, false}) {
        bar->toasts.clear();
        // The first round fails during playback, the second while already paused; the toast is
        // expected both times.
        if (playing) {
            Button("play_or_pause_btn_")->click();
            ASSERT_TRUE(control->IsPlaying());
        }
        WorkRenderingResponseEvent failure;
        failure.type = 8;
        failure.message = QStringLiteral("X");
        emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(failure);
        EXPECT_FALSE(control->IsPlaying()) << playing;
        EXPECT_FALSE(Button("play_or_pause_btn_")->isChecked()) << playing;
        EXPECT_EQ(bar->toasts, (std::vector<Toast>{{3, QStringLiteral("X")}})) << playing;
    }
}

TEST_F(TopToolBarTest, FragmentAudioOfADeletedPatternStillChecksPlayback) {
    const auto track = AddSingTrack();
    auto pattern = std::make_shared<SingPattern>(QStringLiteral("p"), 0, 1920, 0, 1920);
    track->AddPattern(pattern);
    // The id is kept so the answer can name a pattern the track no longer holds. The local pointer
    // keeps the pattern alive for the last check.
    const PatternID gone = pattern->id;
    track->RemovePattern(pattern);

    Button("play_or_pause_btn_")->click();
    ASSERT_TRUE(control->IsPlaying());
    ASSERT_FALSE(control->IsEnginePlaying());  // waits for the rendering answer
    RenderingRequests::Answer(4, gone, 1);
    EXPECT_TRUE(control->IsEnginePlaying());
    EXPECT_TRUE(pattern->fragment_states().empty());
}

TEST_F(TopToolBarTest, PositionAndStateReportsRefreshTheReadOuts) {
    control->UpdatePosition(2.0);
    EXPECT_EQ(TimeEdit("beat_control")->text(), QStringLiteral("002 | 00"));
    work->set_is_loop(true);
    // Emitted by hand so that the bar reads the loop flag again.
    emit control->StateChanged();
    EXPECT_TRUE(Button("loop_btn_")->isChecked());
    emit control->ForcePlay();
    EXPECT_TRUE(control->IsPlaying());
    emit control->ForcePause();
    EXPECT_FALSE(control->IsPlaying());
}

}  // namespace
}  // namespace quorvel::test
