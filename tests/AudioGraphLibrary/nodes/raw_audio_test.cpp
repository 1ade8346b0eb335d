/*
 * Checks audio file patterns, first on their own and then inside the node that plays them. A
 * pattern decodes its file at construction and keeps that copy; a pitch change puts a shifted copy
 * in its place, and pitch zero brings the decoded one back. Ranges are given in seconds as content
 * start, content end, play start and play end, and are kept as sample positions. The node tests
 * render blocks and compare them with a reference decode, shifted by the content's start on the
 * timeline.
 */
#include "audio/audio/raw_audio_pattern.h"
#include "audio/node/raw_audio_node.h"

#include "../media/media_test_support.h"
#include "node_test_support.h"

#include <gtest/gtest.h>

namespace {

using nodes_test::Render;

class RawAudioTest : public ::testing::Test {
protected:
    // A stereo file whose sides differ, so order and splitting show.
    std::string Stereo(const std::string& name, double seconds) {
        const std::string path = dir.File(name);
        media_test::Run("ffmpeg -v error -y -f lavfi -i " +
                        media_test::Quote("aevalsrc=0.5*sin(440*2*PI*t)|0.25*sin(660*2*PI*t):s=44100:d=" +
                                          std::to_string(seconds)) +
                        " " + media_test::Quote(path));
        return path;
    }
    media_test::TempDir dir;
};

TEST_F(RawAudioTest, ConstructionDecodesTheWholeFileAndTakesItsLength) {
    const std::string path = Stereo("ten.wav", 10.0);
    // The range asks for two seconds of content, but the file's ten seconds win, for the play
    // window too.
    audio::RawAudioPattern pattern(1.0, 3.0, 1.0, 2.0, path, 44100);
    const auto buffer = pattern.currentBuffer();
    ASSERT_TRUE(buffer);
    // Ten seconds are 441000 samples; the buffer has one more, which is silent.
    EXPECT_EQ(buffer->getNumSamples(), 441001);
    EXPECT_EQ(buffer->getSample(0, 441000), 0.0f);
    EXPECT_EQ(pattern.realEnd() - pattern.realStart(), 441000);
    EXPECT_EQ(pattern.playEnd() - pattern.playStart(), 441000);
    EXPECT_DOUBLE_EQ(pattern.realDuration(), 10.0);
    const auto reference = media_test::ReferenceSamples(path, 44100, 2);
    EXPECT_NEAR(buffer->getSample(0, 1234), reference[2 * 1234], 1e-4);
    EXPECT_NEAR(buffer->getSample(1, 1234), reference[2 * 1234 + 1], 1e-4);

    double duration = 0;
    int rate = 0;
    int channels = 0;
    const auto wave = pattern.GetWaveData(duration, rate, channels);
    ASSERT_EQ(channels, 2);
    EXPECT_EQ(wave->frames(), 441001);
    EXPECT_EQ(rate, 44100);
    // The waveform reads the very copy that plays.
    EXPECT_EQ(&wave->buffer(), buffer.get());
}

TEST_F(RawAudioTest, BadInputGivesASilentPattern) {
    media_test::LogCapture log;
    // The play start is negative, so the pattern logs an error and has no buffer, although the
    // file is readable.
    audio::RawAudioPattern negative(0.0, 1.0, -1.0, 1.0, Stereo("a.wav", 1.0), 44100);
    EXPECT_TRUE(log.Contains("negative parameters", google::GLOG_ERROR));
    EXPECT_FALSE(negative.currentBuffer());
    const std::string missing = dir.File("missing.wav");
    audio::RawAudioPattern unreadable(0.0, 1.0, 0.0, 1.0, missing, 44100);
    EXPECT_TRUE(log.Contains("Decode failed, path " + missing, google::GLOG_ERROR));
    unreadable.SetPitch(2.0f);  // nothing to shift
    EXPECT_FALSE(unreadable.currentBuffer());

    // Three channels are decoded but taken into neither side.
    const std::string surround = dir.File("three.wav");
    media_test::MakeTone(surround, 0.5, 44100, 3);
    audio::RawAudioPattern three(0.0, 1.0, 0.0, 1.0, surround, 44100);
    const auto buffer = three.currentBuffer();
    // Unlike the failed patterns above, this one has a buffer, but it holds silence.
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->getMagnitude(0, buffer->getNumSamples()), 0.0f);
}

TEST_F(RawAudioTest, RangeNeverGrowsTheContentAndPitchRebuildsOnlyOnChange) {
    audio::RawAudioPattern pattern(0.0, 1.0, 0.0, 1.0, Stereo("two.wav", 2.0), 44100);
    pattern.setRange(1.0, 5.0, 1.0, 5.0);
    EXPECT_EQ(pattern.realStart(), 44100);
    // Five seconds were asked for, but the content has two, so it ends at 44100 + 88200 = 132300
    // and the play window is cut there as well.
    EXPECT_EQ(pattern.realEnd(), 44100 + 88200);
    EXPECT_EQ(pattern.playEnd(), pattern.realEnd());
    pattern.setRange(1.0, 1.5, 1.2, 1.4);
    // Shrinking is allowed: 1.5 s is 66150.
    EXPECT_EQ(pattern.realEnd(), 66150);
    EXPECT_EQ(pattern.playStart(), 52920);

    const auto source = pattern.currentBuffer();
    pattern.SetPitch(2.0f);
    const auto shifted = pattern.currentBuffer();
    EXPECT_NE(shifted, source);
    pattern.SetPitch(2.0f);
    // Comparing pointers shows that setting the same pitch again did no new work.
    EXPECT_EQ(pattern.currentBuffer(), shifted);
    EXPECT_EQ(shifted->getNumSamples(), source->getNumSamples());
    EXPECT_GT(shifted->getMagnitude(0, 44100, 22050), 0.3f);
    pattern.SetPitch(0.0f);
    // Pitch zero returns the very buffer that was decoded, not a copy shifted by nothing.
    EXPECT_EQ(pattern.currentBuffer(), source);
}

TEST_F(RawAudioTest, ShiftedMonoSoundsOnBothSides) {
    const std::string path = dir.File("mono.wav");
    media_test::MakeTone(path, 1.0, 44100, 1);
    audio::RawAudioPattern pattern(0.0, 1.0, 0.0, 1.0, path, 44100);
    pattern.SetPitch(-3.0f);
    const auto buffer = pattern.currentBuffer();
    // Shows that the right side has sound, so the comparison below cannot pass on two silent
    // channels. The step of 97 samples spreads the checks over the whole buffer.
    EXPECT_GT(buffer->getMagnitude(1, 22050, 4410), 0.3f);
    for (int i = 0; i < buffer->getNumSamples(); i += 97) {
        ASSERT_EQ(buffer->getSample(0, i), buffer->getSample(1, i));
    }
}

TEST_F(RawAudioTest, NodeCopiesThePlayWindowFromTheFileUnderIt) {
    const std::string path = Stereo("song.wav", 2.0);
    audio::RawAudioNode node;
    const int64_t key = node.addPattern(0.0, 2.0, 0.0, 2.0, path);
    // Content from 441 samples on; trimmed to play from 882 to 1764.
    ASSERT_TRUE(node.setPatternRange(key, 0.01, 2.01, 0.02, 0.04));
    const auto reference = media_test::ReferenceSamples(path, 44100, 2);
    node.start();
    std::vector<float> right;
    // Five blocks give 2205 frames, enough to see silence on both sides of the window from 882 to
    // 1764.
    const auto left = Render(node, 5, 441, &right);
    EXPECT_EQ(left[881], 0.0f);
    // The content starts at 441 on the timeline, so position 882 plays file frame 441: trimming
    // skips the start of the file and does not move it.
    EXPECT_NEAR(left[882], reference[2 * (882 - 441)], 1e-4);      // starts exactly at a block
    EXPECT_NEAR(right[1763], reference[2 * (1763 - 441) + 1], 1e-4);  // ends exactly at a block
    EXPECT_EQ(left[1764], 0.0f);
    EXPECT_NEAR(node.getPatternDuration(key), 2.0, 1.5 / 44100);

    node.setPatternMute(key, true);
    node.setPosition(882);
    EXPECT_EQ(Render(node, 1, 441)[10], 0.0f);
    node.setPatternMute(key, false);
    // The muted block still moved the position from 882 to 1323, so the sound resumes at that
    // place in the file.
    EXPECT_NEAR(Render(node, 1, 441)[10], reference[2 * (1323 + 10 - 441)], 1e-4);

    media_test::LogCapture log;
    // The node holds a single pattern, so this key is unknown. Calls with it are logged or return
    // false or null, and the known pattern stays as it is.
    EXPECT_FALSE(node.setPatternRange(key + 8, 0, 1, 0, 1));
    EXPECT_TRUE(log.Contains("Pattern " + std::to_string(key + 8) + " not found", google::GLOG_INFO));
    node.setPatternPitch(key + 8, 1.0f);
    EXPECT_TRUE(log.Contains("Not found pattern!", google::GLOG_INFO));
    double duration = -1;
    int rate = -1;
    int channels = -1;
    EXPECT_EQ(node.getWaveData(key + 8, duration, rate, channels), nullptr);
    EXPECT_TRUE(node.removePattern(key));
    EXPECT_FALSE(node.removePattern(key));
}

TEST_F(RawAudioTest, RateChangeRebuildsAsideAndKeepsTimes) {
    const std::string path = Stereo("song.wav", 1.0);
    audio::RawAudioNode node;
    const int64_t key = node.addPattern(12.5, 13.5, 12.5, 13.5, path);
    node.setPatternPitch(key, 1.0f);
    node.start();
    // A late position makes the conversion demanding: 600 s is 26460000 samples at the old rate,
    // and multiplying that by 48000 would not fit in 32 bits.
    node.seek(600.0);
    double duration = 0;
    int rate = 0;
    int channels = 0;
    const auto before = node.getWaveData(key, duration, rate, channels);
    // The patterns are converted first, then the node's own rate is switched.
    node.rescaleSampleRate(48000);
    node.setSampleRate(48000);
    EXPECT_EQ(node.getPosition(), 600 * 48000);
    const auto after = node.getWaveData(key, duration, rate, channels);
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(channels, 2);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->frames(), 48001);  // the shifted copy was rebuilt at the new rate
    // The pattern starts at 12.5 s, so this is a quarter of a second into it. Sound here shows
    // that its place in seconds survived the new rate.
    node.seek(12.75);
    EXPECT_GT(std::fabs(Render(node, 1, 480)[100]), 0.0f);
}

}  // namespace
