/*
 * Renders short blocks from a node that mixes timed patterns of sample fragments, and compares the
 * samples with sums worked out by hand. A pattern's id is needed to put fragments in it, and a
 * fragment's place counts from its pattern's start. Rendering moves the position on once the node
 * is started, so the order of seeks and renders decides what is heard. Later tests put held MIDI
 * keys in place of the patterns, and edit the patterns from other threads during rendering.
 */
#include "audio/node/ai_singer_node.h"

#include "../media/media_test_support.h"
#include "node_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using nodes_test::Constant;
using nodes_test::Render;

TEST(AISingerNodeTest, MixesSoundingPatternsAtItsPositionWithTheSourceVolume) {
    audio::AISingerNode node;
    const int64_t first = node.addPattern(0.0, 1.0, 0.0, 1.0);
    const int64_t second = node.addPattern(0.5, 1.5, 0.5, 1.5);
    EXPECT_NE(node.addFragment(first, Constant(0, 44100, 0.25f)), -1);
    node.addFragment(second, Constant(0, 44100, 0.5f));
    node.setSourceVolume(3.0f);
    // The volume was set to 3 but reads back as 2, so the sums below double each fragment.
    EXPECT_FLOAT_EQ(node.getSourceVolume(), 2.0f);

    EXPECT_EQ(Render(node, 1, 441)[0], 0.0f);  // not playing: silent, no movement
    EXPECT_EQ(node.getPosition(), 0);
    node.start();
    node.seek(0.25);
    auto out = Render(node, 1, 441);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    node.seek(0.75);
    // Both patterns cover 0.75 s: (0.25 + 0.5) * 2 = 1.5. With the first muted, 0.5 * 2 = 1.0 is
    // left.
    EXPECT_FLOAT_EQ(Render(node, 1, 441)[0], 1.5f);
    node.setPatternMute(first, true);
    EXPECT_FLOAT_EQ(Render(node, 1, 441)[0], 1.0f);
    node.setPatternMute(first, false);
    EXPECT_FLOAT_EQ(Render(node, 1, 441)[0], 1.5f);
    // Three blocks since the last seek: 33075 + 1323 = 34398.
    EXPECT_EQ(node.getPosition(), static_cast<int>(0.75 * 44100) + 3 * 441);

    media_test::LogCapture log;
    EXPECT_TRUE(node.removePattern(first));
    EXPECT_TRUE(log.Contains("patternID " + std::to_string(first) + ", index 0", google::GLOG_INFO));
    EXPECT_FALSE(node.removePattern(first));
    EXPECT_TRUE(log.Contains("Cannot find pattern " + std::to_string(first), google::GLOG_INFO));
    EXPECT_EQ(node.addFragment(first, Constant(0, 10, 1.0f)), -1);
    EXPECT_TRUE(log.Contains("Pattern not found " + std::to_string(first), google::GLOG_ERROR));
    EXPECT_FALSE(node.setPatternRange(first, 0, 1, 0, 1));
    EXPECT_FALSE(node.removeFragment(first, 1));
    // Frame 34398 is still inside the second pattern, which ends at 66150, so that one sounds
    // alone.
    EXPECT_FLOAT_EQ(Render(node, 1, 441)[0], 1.0f);
}

TEST(AISingerNodeTest, RangeChangesAndRateRescaling) {
    audio::AISingerNode node;
    const int64_t key = node.addPattern(1.0, 2.0, 1.0, 2.0);
    node.addFragment(key, Constant(0, 44100, 0.5f));
    node.start();
    // The length stays 1 s and the fragment travels with its pattern: 1.5 s falls silent, 3.5 s
    // sounds.
    EXPECT_TRUE(node.setPatternRange(key, 3.0, 4.0, 3.0, 4.0));  // moved to 3 s
    node.seek(1.5);
    EXPECT_EQ(Render(node, 1, 441)[0], 0.0f);
    node.seek(3.5);
    EXPECT_FLOAT_EQ(Render(node, 1, 441)[0], 0.5f);

    // 600 s is frame 26460000 at 44100; that times 48000 does not fit in 32 bits, yet the result
    // must be exactly 28800000.
    node.seek(600.0);
    node.rescaleSampleRate(48000);
    EXPECT_EQ(node.getPosition(), 600 * 48000);
}

TEST(AISingerNodeTest, MidiRecordModePlaysOnlyHeldKeys) {
    audio::AISingerNode node;
    node.prepareToPlay(44100, 441);
    const int64_t key = node.addPattern(0.0, 10.0, 0.0, 10.0);
    node.addFragment(key, Constant(0, 441000, 0.5f));
    node.start();
    node.setMidiRecordMode(1);
    EXPECT_EQ(Render(node, 1, 441)[0], 0.0f);  // the patterns are ignored
    EXPECT_EQ(node.getPosition(), 0);
    node.noteOn(96);  // no sample in this range: a tone
    std::vector<float> right;
    const auto held = Render(node, 10, 441, &right);
    EXPECT_GT(*std::max_element(held.begin(), held.end()), 0.3f);
    EXPECT_EQ(held, right);
    node.noteOff(96);
    // Four blocks, 1764 frames or 40 ms, let the tone die away before the fifth is measured.
    Render(node, 4, 441);
    const auto released = Render(node, 1, 441);
    EXPECT_LT(*std::max_element(released.begin(), released.end()), 1e-3f);
    node.setMidiRecordMode(0);
    EXPECT_FLOAT_EQ(Render(node, 1, 441)[0], 0.5f);
}

// Fragments and patterns come and go on other threads while blocks render: every
// block must see one consistent list (a covering fragment is wholly there or not).
TEST(AISingerNodeTest, StressEditsFromOtherThreadsWhileRendering) {
    audio::AISingerNode node;
    const int64_t key = node.addPattern(0.0, 2.0, 0.0, 2.0);
    node.start();
    const auto fragment = Constant(0, 88200, 0.25f);
    std::atomic<bool> stop{false};
    std::thread fragments([&] {
        while (!stop.load()) {
            const int64_t id = node.addFragment(key, fragment);
            std::this_thread::yield();
            node.removeFragment(key, id);
        }
    });
    std::thread patterns([&] {
        while (!stop.load()) {
            // These edits must not be heard at frame 44100: the pattern ends at frame 441 and is
            // muted, and the curve point is a gain of 1.
            const int64_t other = node.addPattern(0.0, 0.01, 0.0, 0.01);
            node.setPatternMute(other, true);
            node.setVolumeCurve(key, 0, {1.0f});
            node.removePattern(other);
        }
    });
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    int sounding = 0;
    for (int block = 0; block < 20000; ++block) {
        node.setPosition(44100);
        node.processBlock(buffer, midi);
        const float first = buffer.getSample(0, 0);
        // The buffer is reused without clearing, so each block must overwrite it: adding to an
        // earlier 0.25 would give 0.5 and fail here.
        ASSERT_TRUE(first == 0.0f || first == 0.25f) << first;
        for (int s = 0; s < 512; ++s) {
            ASSERT_EQ(buffer.getSample(0, s), first);
            ASSERT_EQ(buffer.getSample(1, s), first);
        }
        sounding += first != 0.0f;
    }
    stop = true;
    fragments.join();
    patterns.join();
    // Without this, a run in which the fragment was never heard would pass.
    EXPECT_GT(sounding, 0);
}

}  // namespace
