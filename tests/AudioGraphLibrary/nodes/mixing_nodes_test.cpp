/*
 * Checks the nodes that shape and combine tracks: seeking, gain, the mixdown to two sides,
 * balance, metering, mute and the per-track encoder. Most tests feed buffers of one constant
 * value, so an expected output is a single product or sum. The meter tests share a fixture that
 * routes the level callback into a record, while the encoder tests write into a temporary
 * directory and read the file back. The last test checks the table that picks a sample format from
 * a path, a channel count and a bit depth or bit rate.
 */
#include "audio/engine_hooks.h"
#include "audio/export/file_writer_node.h"
#include "audio/node/gain_node.h"
#include "audio/node/mixer.h"
#include "audio/node/export_format.h"
#include "audio/node/panorama_node.h"

#include "../media/media_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// JUCE does not clear a new buffer, so each channel is filled over its whole length.
juce::AudioBuffer<float> ConstantBuffer(int channels, int samples, float value) {
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c) {
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, samples);
    }
    return buffer;
}

TEST(ProcessorBaseTest, SeekTruncatesAtTheNodeRate) {
    audio::GainNode node;
    node.seek(1.5);
    EXPECT_EQ(node.getPosition(), 66150);
    // This is -0.441 samples. Truncation towards zero gives 0, where rounding down would give -1.
    node.seek(-0.00001);
    EXPECT_EQ(node.getPosition(), 0);
    node.setSampleRate(48000);
    node.seek(-1.0);
    EXPECT_EQ(node.getPosition(), -48000);
    node.start();
    EXPECT_TRUE(node.isPlaying());
    node.stop();
    EXPECT_FALSE(node.isPlaying());
    // Stopping keeps the position; it does not rewind.
    EXPECT_EQ(node.getPosition(), -48000);
}

TEST(GainNodeTest, GainIsClampedAndApplied) {
    struct Case {
        float set;
        float stored;
    };
    // Gain is held to the range 0 to 2. With 3.0 set, 2.0 is stored, and a sample of 0.25 comes
    // out as 0.5.
    for (const Case& c : {Case{3.0f, 2.0f}, Case{-1.0f, 0.0f}, Case{0.5f, 0.5f}}) {
        audio::GainNode node;
        node.setGain(c.set);
        EXPECT_FLOAT_EQ(node.getGain(), c.stored);
        auto buffer = ConstantBuffer(2, 64, 0.25f);
        juce::MidiBuffer midi;
        node.processBlock(buffer, midi);
        EXPECT_FLOAT_EQ(buffer.getSample(1, 63), 0.25f * c.stored);
    }
    audio::GainNode node;
    node.prepareToPlay(48000, 512);
    // The rate passed to prepareToPlay does not replace the node's own rate, which setSampleRate
    // changes.
    EXPECT_EQ(node.getSampleRate(), 44100);
}

TEST(MixerTest, EvenInputsGoLeftOddInputsGoRight) {
    audio::Mixer mixer;
    EXPECT_EQ(mixer.getTotalNumInputChannels(), 20);
    EXPECT_EQ(mixer.getTotalNumOutputChannels(), 2);
    juce::AudioBuffer<float> buffer(20, 32);
    buffer.clear();
    juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 0.1f, 32);
    juce::FloatVectorOperations::fill(buffer.getWritePointer(1), 0.2f, 32);
    juce::FloatVectorOperations::fill(buffer.getWritePointer(5), 0.4f, 32);
    juce::FloatVectorOperations::fill(buffer.getWritePointer(18), 0.3f, 32);
    juce::MidiBuffer midi;
    mixer.processBlock(buffer, midi);
    // Channels 0 and 18 are even and add up on the left to 0.4; channels 1 and 5 are odd and give
    // 0.6 on the right. The sums replace the first two channels of the same buffer.
    EXPECT_FLOAT_EQ(buffer.getSample(0, 31), 0.1f + 0.3f);
    EXPECT_FLOAT_EQ(buffer.getSample(1, 31), 0.2f + 0.4f);
}

TEST(PanoramaNodeTest, BalanceLaw) {
    struct Case {
        float pan;
        float left;
        float right;
    };
    // Pan runs from -10 to 10 and is clamped, so 25 acts like 10. The side panned towards keeps
    // its level and the other falls linearly: -5 leaves the right at 1 - 5 / 10 = 0.5. The gain of
    // 0.5 then scales both.
    for (const Case& c : {Case{10, 0, 1}, Case{-5, 1, 0.5f}, Case{25, 0, 1}, Case{-10, 1, 0}, Case{0, 1, 1}}) {
        audio::PanoramaNode node;
        node.setPan(c.pan);
        node.setGain(0.5f);
        auto buffer = ConstantBuffer(2, 16, 1.0f);
        juce::MidiBuffer midi;
        node.processBlock(buffer, midi);
        EXPECT_FLOAT_EQ(buffer.getSample(0, 15), 0.5f * c.left) << c.pan;
        EXPECT_FLOAT_EQ(buffer.getSample(1, 15), 0.5f * c.right) << c.pan;
    }
}

// The levels start at -1, which no RMS value can be, so a missing report is not mistaken for
// silence.
struct MeterReading {
    int id = 0;
    float left = -1;
    float right = -1;
    int count = 0;
};

class PanoramaMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::SetRmsCallback([this](int id, float left, float right) {
            reading.id = id;
            reading.left = left;
            reading.right = right;
            reading.count++;
        });
    }
    // The callback is set through a free function and captures this fixture, so it must be cleared
    // before the fixture is destroyed or a later report would write into freed memory.
    void TearDown() override { audio::SetRmsCallback({}); }
    MeterReading reading;
};

TEST_F(PanoramaMeterTest, MutedTrackReportsItsLevelAndOutputsSilence) {
    audio::PanoramaNode node;
    node.setMeterId(12);
    node.setMute(true);
    juce::MidiBuffer midi;
    for (int block = 0; block < 60; ++block) {
        auto buffer = ConstantBuffer(2, 256, 0.5f);
        // Just the first right sample differs. The meter reports 0.25 for that side although the
        // rest of the block is 0.5, so it reads one sample per block.
        buffer.setSample(1, 0, 0.25f);
        node.processBlock(buffer, midi);
        EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
    }
    EXPECT_EQ(reading.id, 12);
    EXPECT_EQ(reading.count, 60);
    // The level is measured ahead of the mute, since the output of the same blocks is zero. Sixty
    // equal blocks also fill the window completely.
    EXPECT_FLOAT_EQ(reading.left, 0.5f);
    EXPECT_FLOAT_EQ(reading.right, 0.25f);
}

TEST_F(PanoramaMeterTest, WindowHoldsTheLast51BlockStarts) {
    audio::PanoramaNode node;
    juce::MidiBuffer midi;
    for (int block = 0; block < 51; ++block) {
        auto buffer = ConstantBuffer(2, 8, 1.0f);
        node.processBlock(buffer, midi);
    }
    auto quiet = ConstantBuffer(2, 8, 0.0f);
    node.processBlock(quiet, midi);
    // One of 51 values has left the window.
    EXPECT_FLOAT_EQ(reading.left, std::sqrt(50.0f / 51.0f));
}

TEST_F(PanoramaMeterTest, NegativeMeterIdReportsNothing) {
    audio::PanoramaNode node;
    node.setMeterId(-1);
    auto buffer = ConstantBuffer(2, 8, 1.0f);
    juce::MidiBuffer midi;
    node.processBlock(buffer, midi);
    EXPECT_EQ(reading.count, 0);
}

TEST(PanoramaEncoderTest, RefusedFormatsFailAndTheNodeKeepsRendering) {
    media_test::TempDir dir;
    media_test::LogCapture log;
    audio::PanoramaNode node;
    const std::string flac = dir.File("track.flac");
    EXPECT_FALSE(node.openTrackEncoder(flac, {}, 2, 44100, 16));
    EXPECT_TRUE(log.Contains("Open " + flac + " failed", google::GLOG_ERROR));
    // The WAV container is accepted elsewhere; here it is the depth of 8 bits that is refused.
    EXPECT_FALSE(node.openTrackEncoder(dir.File("track.wav"), {}, 2, 44100, 8));
    auto buffer = ConstantBuffer(2, 64, 0.5f);
    juce::MidiBuffer midi;
    node.processBlock(buffer, midi);
    EXPECT_FLOAT_EQ(buffer.getSample(0, 10), 0.5f);
    // Closing must also work when no encoder was opened.
    node.closeTrackEncoder();
}

TEST(PanoramaEncoderTest, MutedTrackExportsSilence) {
    media_test::TempDir dir;
    const std::string path = dir.File("track.wav");
    {
        audio::PanoramaNode node;
        ASSERT_TRUE(node.openTrackEncoder(path, {{"title", "x"}}, 2, 44100, 24));
        juce::MidiBuffer midi;
        // A device block before the writer takes over goes to the device only.
        auto device_block = ConstantBuffer(2, 512, 0.5f);
        node.processBlock(device_block, midi);
        // Blocks processed while this scope lives go to the file. It is declared after the node,
        // so it ends first.
        const audio::FileWriterNode::WriterThreadScope writer_thread;
        for (int block = 0; block < 100; ++block) {
            node.setMute(block >= 50);
            auto buffer = ConstantBuffer(2, 256, 0.5f);
            node.processBlock(buffer, midi);
        }
        node.closeTrackEncoder();
    }
    EXPECT_EQ(media_test::Probe(path, "stream=codec_name"), "pcm_s24le");
    const auto samples = media_test::ReferenceSamples(path, 44100, 2);
    // 100 blocks of 256 frames with two values each make 51200. Had the earlier device block been
    // written, there would be 1024 more.
    ASSERT_EQ(samples.size(), 2u * 100 * 256);
    EXPECT_NEAR(samples[2 * 1000], 0.5f, 1e-4);
    // The range is counted in interleaved values, 25600 to 51200, which are exactly the blocks
    // from the 50th on that were muted.
    EXPECT_EQ(media_test::Rms(samples.data(), 2 * 50 * 256, 2 * 100 * 256), 0.0);
}

TEST(ExportFormatTest, SampleFormatByExtension) {
    struct Case {
        const char* path;
        int channels;
        int bits;
        int format;
    };
    // The third value is a bit depth for WAV but a bit rate for MP3 and M4A; -1 marks a refused
    // combination. Extensions are matched by case, so "a.WAV" fails, and a path without a dot is
    // taken as the extension itself.
    for (const Case& c : {Case{"a.wav", 2, 16, 1}, Case{"a.wav", 2, 24, 2}, Case{"a.wav", 1, 32, 3},
                          Case{"a.wav", 2, 8, -1}, Case{"a.WAV", 2, 24, -1}, Case{"a.mp3", 2, 192000, 8},
                          Case{"a.m4a", 1, 128000, 3}, Case{"a.flac", 2, 16, -1}, Case{"wav", 2, 16, 1}}) {
        EXPECT_EQ(audio::ExportSampleFormat(c.path, c.channels, c.bits), c.format) << c.path << " " << c.bits;
    }
    EXPECT_TRUE(audio::ExportTakesBitRate("x.mp3"));
    EXPECT_FALSE(audio::ExportTakesBitRate("x.wav"));
}

}  // namespace
