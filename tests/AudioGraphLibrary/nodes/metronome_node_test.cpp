/*
 * Plays a metronome node offline and checks when its clicks start, which tone they use and how
 * they fade. The driver sets the tempo and signature maps, enables the node and starts it. Its run
 * loop then notes the node's position before a block and the tone's frequency after it. Since a
 * click is recognised at a block's first sample, the tests choose block sizes that divide the
 * distance between beats. The remaining tests drive a bare node to look inside one click or to
 * leave out the setup.
 */
#include "audio/node/metronome_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Click {
    int position;
    double frequency;
};

// Drives the node offline in blocks and records the blocks in which a click starts
// (full level at the block's first sample) with the tone's frequency.
class MetronomeDriver {
public:
    // Tempos are pairs of a time in seconds and beats per minute. Without a signature argument the
    // bar has four beats from time zero, which puts the accent on clicks 0, 4, 8 and so on.
    explicit MetronomeDriver(int block, std::vector<audio::MetronomeTempo> tempos,
                             std::vector<audio::MetronomeSignature> signatures = {{4, 4, 0.0}})
        : node(44100), block_(block), buffer(2, block) {
        node.setTempos(std::move(tempos));
        node.setSignatures(std::move(signatures));
        node.enable();
        node.start();
    }

    std::vector<Click> Run(int blocks) {
        std::vector<Click> clicks;
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i) {
            // Read before processBlock, which moves the position on to the next block.
            const int position = node.getPosition();
            buffer.clear();
            node.processBlock(buffer, midi);
            for (int s = 0; s < block_; ++s) {
                EXPECT_EQ(buffer.getSample(0, s), buffer.getSample(1, s));
            }
            // The limit sits just under the 0.44 peak. The block after a click begins at a peak
            // again, 16 whole periods later, but already in the release: with a linear fade 0.44 *
            // 881 / 882 is about 0.4395, so it is not counted as a second click.
            if (std::fabs(buffer.getSample(0, 0)) > 0.4399f) {
                clicks.push_back({position, node.currentFrequency()});
            }
        }
        return clicks;
    }

    audio::MetronomeNode node;

private:
    int block_;
    juce::AudioBuffer<float> buffer;
};

// A zero sample counts as not positive, so a full period gives two changes.
int SignChanges(const float* samples, int count) {
    int changes = 0;
    for (int i = 1; i < count; ++i) {
        changes += (samples[i] > 0) != (samples[i - 1] > 0);
    }
    return changes;
}

TEST(MetronomeNodeTest, ClicksEveryBeatWithTheBarAccent) {
    MetronomeDriver driver(441, {{0.0, 120.0}});
    const auto clicks = driver.Run(900);  // 9 s
    ASSERT_EQ(clicks.size(), 18u);
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(clicks[i].position, static_cast<int>(i) * 22050);
        EXPECT_DOUBLE_EQ(clicks[i].frequency, i % 4 == 0 ? 1600.0 : 800.0) << i;
    }
}

TEST(MetronomeNodeTest, ToneAndReleaseOfOneClick) {
    audio::MetronomeNode node(44100);
    node.setTempos({{0.0, 120.0}});
    node.setSignatures({{4, 4, 0.0}});
    node.enable();
    node.start();
    juce::AudioBuffer<float> buffer(2, 441);
    juce::MidiBuffer midi;
    node.processBlock(buffer, midi);
    // 1600 Hz over 10 ms: 16 periods, 32 sign changes.
    EXPECT_NEAR(SignChanges(buffer.getReadPointer(0), 441), 32, 1);
    EXPECT_FLOAT_EQ(buffer.getMagnitude(0, 0, 441), 0.44f);
    // The release lasts 20 ms (882 samples): the second block is fading, the fourth silent.
    node.processBlock(buffer, midi);
    EXPECT_GT(buffer.getMagnitude(0, 0, 441), 0.2f);
    EXPECT_LT(std::fabs(buffer.getSample(0, 440)), 0.25f);
    node.processBlock(buffer, midi);
    node.processBlock(buffer, midi);
    EXPECT_LT(buffer.getMagnitude(0, 0, 441), 1e-3f);

    // Half a second at 120 beats per minute is the second beat, which has no accent: 800 Hz gives
    // 8 periods in 10 ms, so 16 sign changes.
    node.seek(0.5);
    node.processBlock(buffer, midi);
    EXPECT_NEAR(SignChanges(buffer.getReadPointer(0), 441), 16, 1);
}

TEST(MetronomeNodeTest, TempoChangeInsideABeat) {
    // The second beat runs half at 120 and half at 60: it starts at 0.75 s, then 1 s beats.
    MetronomeDriver driver(441, {{0.0, 120.0}, {0.25, 60.0}});
    const auto clicks = driver.Run(400);
    ASSERT_GE(clicks.size(), 4u);
    EXPECT_EQ(clicks[0].position, 0);
    // 0.25 s at the first tempo is 11025 samples and 0.5 s at the second is 22050, together 33075.
    EXPECT_EQ(clicks[1].position, 33075);
    EXPECT_EQ(clicks[2].position, 33075 + 44100);
    EXPECT_EQ(clicks[3].position, 33075 + 2 * 44100);
    EXPECT_DOUBLE_EQ(clicks[0].frequency, 1600.0);
    EXPECT_DOUBLE_EQ(clicks[1].frequency, 800.0);
}

TEST(MetronomeNodeTest, CountInPlaysTwoBarsBeforeTheSong) {
    MetronomeDriver driver(441, {{0.0, 120.0}});
    driver.node.seek(-4.0);
    // 400 blocks cover the 176400 samples before zero. The one extra block starts at position 0
    // and catches the ninth click, the accent of the song's first bar.
    const auto clicks = driver.Run(401);
    ASSERT_EQ(clicks.size(), 9u);
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_EQ(clicks[i].position, -176400 + static_cast<int>(i) * 22050);
        EXPECT_DOUBLE_EQ(clicks[i].frequency, i % 4 == 0 ? 1600.0 : 800.0) << i;
    }
}

TEST(MetronomeNodeTest, DisabledOrEmptyMaps) {
    audio::MetronomeNode node(44100);
    node.start();
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    node.processBlock(buffer, midi);
    EXPECT_EQ(node.getPosition(), 256);  // disabled: silent, position moves
    // JUCE leaves a new buffer's contents undefined, so the silence has to come from the node.
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
    node.enable();
    node.processBlock(buffer, midi);
    EXPECT_EQ(node.getPosition(), 256);  // no tempo map: the position stops
    node.stop();
    node.processBlock(buffer, midi);
    EXPECT_EQ(node.getPosition(), 256);
}

TEST(MetronomeNodeTest, SampleRateChangeFollowsTheOscillator) {
    MetronomeDriver driver(480, {{0.0, 120.0}});
    // A block of 480 is 10 ms at the new rate, and a beat of 0.5 s becomes 24000 samples, exactly
    // 50 blocks.
    driver.node.setSampleRate(48000);
    const auto clicks = driver.Run(200);
    ASSERT_GE(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].position, 24000);
}

}  // namespace
