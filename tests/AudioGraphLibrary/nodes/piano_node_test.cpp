/*
 * Loads recorded keys into the piano's sample table and checks what the node plays from them. The
 * fixture makes a three-second stereo tone with ffmpeg, which tests load under one or two note
 * numbers. They then trigger notes or previews, render 10 ms blocks and compare them with the
 * table's own values, scaled by the expected envelope. Because the node keeps its place between
 * blocks, the number of blocks rendered so far decides which frame a check must look at.
 */
#include "audio/node/piano_node.h"

#include "../media/media_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 441;
// 2.3 s in whole frames at 44.1 kHz, two values per frame.
constexpr int kEntryValues = 2 * 101430;

class PianoNodeTest : public ::testing::Test {
protected:
    // The tone lasts 3 s, longer than the 2.3 s an entry holds, so a loaded entry has sound up to
    // its end. If ffmpeg produced no file, the test stops at the size check.
    void SetUp() override {
        node.prepareToPlay(kRate, kBlock);
        // Two different tones per side, so a swapped or mono copy shows.
        media_test::Run("ffmpeg -v error -y -f lavfi -i " +
                        media_test::Quote("aevalsrc=0.5*sin(220*2*PI*t)|0.25*sin(330*2*PI*t):s=44100:d=3") +
                        " " + media_test::Quote(dir.File("key.wav")));
        bytes = media_test::ReadBytes(dir.File("key.wav"));
        ASSERT_FALSE(bytes.empty());
    }

    // Renders one block and returns it.
    juce::AudioBuffer<float> Block() {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        node.processBlock(buffer, midi);
        return buffer;
    }

    // Copies an entry's interleaved values while the read scope is held, so the result stays
    // usable after the scope ends. A note without an entry gives an empty vector.
    std::vector<float> Sample(int note) {
        const audio::PianoSampleTable::ReadScope table(audio::PianoSampleTable::Instance());
        const auto* entry = table.Get(note);
        std::vector<float> values;
        for (int64_t i = 0; entry != nullptr && i < entry->count(); ++i) {
            values.push_back(entry->Sample(i));
        }
        return values;
    }

    media_test::TempDir dir;
    std::vector<uint8_t> bytes;
    audio::PianoNode node{kRate};
};

TEST_F(PianoNodeTest, LoadPitchValidatesTheNoteAndAlwaysFillsTheWholeEntry) {
    media_test::LogCapture log;
    // 97 and 23 lie outside the accepted notes, while 96 below is still accepted.
    EXPECT_FALSE(node.LoadPitch(bytes.data(), static_cast<int64_t>(bytes.size()), 97));
    EXPECT_TRUE(log.Contains("audio::PianoNode::LoadPitch, index 97", google::GLOG_INFO));
    EXPECT_FALSE(node.LoadPitch(bytes.data(), static_cast<int64_t>(bytes.size()), 23));

    const std::string garbage = "this is not audio at all";
    // Undecodable bytes still count as loaded: the call returns true and the entry has its full
    // length, but it is silent.
    ASSERT_TRUE(node.LoadPitch(garbage.data(), static_cast<int64_t>(garbage.size()), 96));
    const auto silent = Sample(96);
    EXPECT_EQ(silent.size(), static_cast<size_t>(kEntryValues));
    EXPECT_EQ(*std::max_element(silent.begin(), silent.end()), 0.0f);

    ASSERT_TRUE(node.LoadPitch(bytes.data(), static_cast<int64_t>(bytes.size()), 60));
    const auto values = Sample(60);
    ASSERT_EQ(values.size(), static_cast<size_t>(kEntryValues));
    const auto reference = media_test::ReferenceSamples(dir.File("key.wav"), kRate, 2);
    EXPECT_NEAR(values[2 * 1000], reference[2 * 1000], 1e-4);
    EXPECT_NEAR(values[2 * 1000 + 1], reference[2 * 1000 + 1], 1e-4);
    // The last whole frame holds sound too.
    EXPECT_NEAR(values[kEntryValues - 2], reference[kEntryValues - 2], 1e-4);
    EXPECT_NEAR(values[kEntryValues - 1], reference[kEntryValues - 1], 1e-4);
    // At 2.3 s the tones have run 506 and 759 whole periods, so this frame lies close to a zero
    // crossing, at about 0.016 and 0.012. That is why the limit is so low; it still tells sound
    // from zero padding.
    EXPECT_GT(std::abs(values[kEntryValues - 2]) + std::abs(values[kEntryValues - 1]), 1e-3f);
}

TEST_F(PianoNodeTest, SampledNotePlaysUnderItsEnvelope) {
    ASSERT_TRUE(node.LoadPitch(bytes.data(), static_cast<int64_t>(bytes.size()), 60));
    const auto values = Sample(60);
    node.noteOn(60);
    // 10 ms attack: the first block (10 ms) rises linearly to the sample's level.
    auto first = Block();
    // The envelope has already taken its first step at frame 0, so frame 100 stands at 101 / 441,
    // about 0.23. Values are interleaved, which puts this frame at 200 and 201.
    EXPECT_NEAR(first.getSample(0, 100), values[200] * 101.0f / 441.0f, 1e-4);
    EXPECT_NEAR(first.getSample(1, 100), values[201] * 101.0f / 441.0f, 1e-4);
    // Decay to sustain 1.0 is immediate; later blocks play the sample unchanged.
    Block();
    auto third = Block();
    EXPECT_NEAR(third.getSample(0, 7), values[2 * (882 + 7)], 1e-4);
    EXPECT_NEAR(third.getSample(1, 7), values[2 * (882 + 7) + 1], 1e-4);

    // 30 ms release: silent after three blocks.
    node.noteOff(60);
    auto releasing = Block();
    EXPECT_GT(releasing.getMagnitude(0, kBlock), 0.1f);
    Block();
    Block();
    EXPECT_LT(Block().getMagnitude(0, kBlock), 1e-3f);
}

TEST_F(PianoNodeTest, HeldNotesKeepTheirOwnEnvelopesAndFallSilentAtTheSampleEnd) {
    ASSERT_TRUE(node.LoadPitch(bytes.data(), static_cast<int64_t>(bytes.size()), 60));
    ASSERT_TRUE(node.LoadPitch(bytes.data(), static_cast<int64_t>(bytes.size()), 62));
    node.noteOn(60);
    node.noteOn(62);
    for (int i = 0; i < 5; ++i) Block();
    node.noteOff(62);
    for (int i = 0; i < 5; ++i) Block();
    const auto values = Sample(60);
    // Only note 60 is left, at full level.
    EXPECT_NEAR(Block().getSample(0, 3), values[2 * (10 * kBlock + 3)], 1e-4);
    // 2.3 s is 230 blocks: after that the held note is silent.
    for (int i = 11; i < 230; ++i) Block();
    // 230 blocks are exactly 101430 frames. No noteOff was sent, so the silence comes from the end
    // of the sample.
    EXPECT_EQ(Block().getMagnitude(0, kBlock), 0.0f);
}

TEST_F(PianoNodeTest, NotesOutsideTheSamplesPlayTheTone) {
    node.noteOn(100);
    // Three blocks, 30 ms, take the tone past its attack before it is measured.
    for (int i = 0; i < 3; ++i) Block();
    juce::AudioBuffer<float> second(2, kRate);
    juce::MidiBuffer midi;
    node.processBlock(second, midi);
    int crossings = 0;
    for (int i = 1; i < kRate; ++i) {
        crossings += (second.getSample(0, i) > 0) != (second.getSample(0, i - 1) > 0);
    }
    // Two sign changes make a period, so half the count over one second is the frequency. Note 100
    // is 31 semitones above 440 Hz, about 2637 Hz.
    EXPECT_NEAR(crossings / 2.0, 440.0 * std::pow(2.0, 31.0 / 12.0), 3.0);
    EXPECT_NEAR(second.getMagnitude(0, 0, kRate), 0.5f, 0.01f);
    node.noteOn(128);
    node.noteOff(-1);  // ignored
}

TEST_F(PianoNodeTest, PreviewPlaysTheFirstHalfOncePerKey) {
    ASSERT_TRUE(node.LoadPitch(bytes.data(), static_cast<int64_t>(bytes.size()), 60));
    ASSERT_TRUE(node.LoadPitch(bytes.data(), static_cast<int64_t>(bytes.size()), 62));
    const auto values = Sample(60);
    // Half of the frames is a quarter of the 202860 interleaved values.
    const double quarter = 50715;  // half of the entry's 101430 frames
    node.previewKey(60);
    auto first = Block();
    // A preview has no attack; it fades linearly from full level to zero over these 50715 frames.
    EXPECT_NEAR(first.getSample(0, 10), values[20] * (quarter - 10) / quarter, 1e-4);
    node.previewKey(60);  // the same key again: no restart
    auto second = Block();
    EXPECT_NEAR(second.getSample(0, 10), values[2 * (kBlock + 10)] * (quarter - kBlock - 10) / quarter, 1e-4);
    node.previewKey(62);  // another key starts its own preview
    auto third = Block();
    const auto values62 = Sample(62);
    // Both previews sound together: key 60 is at its frame 892 and key 62 at its frame 10, each
    // with its own fade.
    EXPECT_NEAR(third.getSample(0, 10),
                values[2 * (2 * kBlock + 10)] * (quarter - 2 * kBlock - 10) / quarter +
                    values62[20] * (quarter - 10) / quarter,
                1e-4);
    // The preview ends after half the sample (1.15 s).
    for (int i = 0; i < 130; ++i) Block();
    // A preview lasts 115 blocks. The later one began after two blocks and ended after 117, and
    // 133 have been rendered by now.
    EXPECT_EQ(Block().getMagnitude(0, kBlock), 0.0f);
}

}  // namespace
