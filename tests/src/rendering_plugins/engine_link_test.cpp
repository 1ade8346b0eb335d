/*
 * Runs the engine link and the delivery step against a real audio context instead of a fake. Each
 * test starts with one track holding one singer pattern, and the ids of these two are what the
 * link needs to find the node for a wave. The tests cover a full delivery, refused targets and
 * bytes, a destroyed context, and a track removed while another thread keeps adding fragments.
 */
#include "models/rendering/plugins/audio_context_engine_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../../AudioGraphLibrary/context/engine_fixture.h"
#include "fragment_fixture.h"
#include "models/rendering/plugins/reply_cache.h"
#include "models/rendering/plugins/wr_delivery_task_plugin.h"

namespace quorvel {
namespace {

// Returns a complete encoded sound file as raw bytes, the form in which AddFragment takes a wave.
// The file is read back while `dir` is still in scope.
std::string ToneWave(double seconds, int rate) {
    media_test::TempDir dir;
    const std::string path = dir.File("wave.wav");
    media_test::MakeTone(path, seconds, rate, 1);
    const std::vector<uint8_t> bytes = media_test::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

class EngineLinkTest : public context_test::EngineTest {
protected:
    void SetUp() override {
        // The base class must go first, since the track and the pattern are created on the context
        // it provides.
        EngineTest::SetUp();
        track = context->addTrack(0);
        ASSERT_GE(track, 0);
        pattern = context->addAISingerPattern(track, 0.0, 4.0, 0.0, 4.0);
        ASSERT_GT(pattern, 0);
    }

    // The link gets no context passed in and looks for the engine by itself, which is why it can
    // still answer after the context is destroyed.
    AudioContextEngineLink link;
    int track = -1;
    std::int64_t pattern = -1;
};

TEST_F(EngineLinkTest, DeliveredWaveLandsInTheTracksNode) {
    EXPECT_FALSE(link.IsClosed());
    EXPECT_EQ(link.OutputSampleRate(), context->getSampleRate());

    FragmentPtr fragment = testing::MakeSpanFragment(0.5, 2.8);
    fragment->SetHashId(5);
    // The last two fields carry the engine's own ids; with other values the wave would find no
    // node.
    fragment->SetPatternId(PatternID{1, 2, track, pattern});
    fragment->base_reply = std::make_shared<QV::Singing::MetadataReply>();
    fragment->addition_reply = std::make_shared<QV::Singing::MetadataReply>();
    fragment->wave_reply = std::make_shared<QV::Singing::WaveReply>();
    fragment->wave_reply->set_wavedata(ToneWave(2.0, link.OutputSampleRate()));
    FragmentTable table{{fragment->PatternId(), {fragment}}};
    std::map<std::uint64_t, FragmentPtr> running{{5, fragment}};
    ReplyCache cache;
    // Without a model the two metadata replies have nowhere to go, and delivery must still
    // succeed.
    WRDeliveryTaskPlugin delivery(&link, nullptr);
    int error = 0;

    ASSERT_TRUE(delivery.DeliveryTask(0, table, running, cache, *fragment, error));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(fragment->IsWaveReady());
    // Only a fragment the node holds can be removed from it, and only once.
    EXPECT_TRUE(link.RemoveFragment(track, pattern, fragment->AudioFragmentId()));
    EXPECT_FALSE(link.RemoveFragment(track, pattern, fragment->AudioFragmentId()));
}

TEST_F(EngineLinkTest, UnusableTargetsAndBytesAreRefused) {
    const std::string wave = ToneWave(0.5, link.OutputSampleRate());
    // The wave is good in these three calls, so the refusals come from the target alone: an
    // unknown track, an unknown pattern and a negative track.
    EXPECT_EQ(link.AddFragment(track + 1000, pattern, wave, 0, 0.5, 0, 0, 0, 0), -1);
    EXPECT_EQ(link.AddFragment(track, pattern + 1, wave, 0, 0.5, 0, 0, 0, 0), -1);
    EXPECT_EQ(link.AddFragment(-1, pattern, wave, 0, 0.5, 0, 0, 0, 0), -1);
    // Here the target is right and the bytes are not decodable. The accepted call after it shows
    // that the same target takes a proper wave.
    EXPECT_EQ(link.AddFragment(track, pattern, std::string(4000, 'x'), 0, 0.5, 0, 0, 0, 0), -1);
    EXPECT_GE(link.AddFragment(track, pattern, wave, 0, 0.5, 0, 0, 0, 0), 0);

    context->destroy();
    EXPECT_TRUE(link.IsClosed());
    EXPECT_EQ(link.OutputSampleRate(), 0);
    EXPECT_EQ(link.AddFragment(track, pattern, wave, 0, 0.5, 0, 0, 0, 0), -1);
    // Asking the link after destruction must not bring the context back to life.
    EXPECT_FALSE(audio::AudioContext::Exists());
}

TEST_F(EngineLinkTest, RemovingTheTrackWhileFragmentsArriveIsSafe) {
    const std::string wave = ToneWave(0.2, link.OutputSampleRate());
    std::atomic<int> added{0};
    std::atomic<int> refused{0};
    std::atomic<bool> stop{false};
    // Plays the part of a pool thread: it adds fragments in a loop and sorts each result by the
    // sign of the returned id. The counters are atomic because the test thread reads them
    // meanwhile.
    std::thread renderer([&] {
        while (!stop.load()) {
            const std::int64_t id = link.AddFragment(track, pattern, wave, 0.0, 0.2, 0, 0, 0, 0);
            (id >= 0 ? added : refused).fetch_add(1);
        }
    });
    ASSERT_TRUE(PumpUntil([&] { return added.load() >= 5; }));
    ASSERT_TRUE(context->removeTrack(track));
    // Read after removeTrack has returned. The renderer makes one call at a time, so at most one
    // call that had already found the node can still raise the count.
    const int added_at_removal = added.load();
    // Waiting for five refusals makes sure the loop went on well past the removal before it is
    // stopped.
    EXPECT_TRUE(PumpUntil([&] { return refused.load() >= 5; }));
    stop.store(true);
    // The thread must end before the final count is read and before the locals it captured by
    // reference go away.
    renderer.join();
    // At most the call that was under way when the track went still found its node.
    EXPECT_LE(added.load(), added_at_removal + 1);
    EXPECT_EQ(link.AddFragment(track, pattern, wave, 0.0, 0.2, 0, 0, 0, 0), -1);
}

}  // namespace
}  // namespace quorvel
