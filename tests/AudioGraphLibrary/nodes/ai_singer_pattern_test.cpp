#include "audio/ai/ai_singer_pattern.h"

#include "../media/media_test_support.h"
#include "node_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using nodes_test::Constant;
using nodes_test::Fade;
using nodes_test::Stored;

// A full-scale sample as a fragment keeps it (a step below 1).
const float kFull = Stored(1.0f);

// Renders [start, start + count) of a pattern in blocks of `block`.
std::vector<float> Play(audio::AISingerPattern& pattern, int start, int count, int block = 512) {
    std::vector<float> left(static_cast<size_t>(count), 0.0f);
    std::vector<float> right(static_cast<size_t>(count), 0.0f);
    for (int offset = 0; offset < count; offset += block) {
        const int n = std::min(block, count - offset);
        pattern.process(start + offset, n, left.data() + offset, right.data() + offset);
    }
    EXPECT_EQ(left, right);
    return left;
}

TEST(AISingerPatternTest, OneFragmentPlaysUnchangedInsideThePlayWindow) {
    audio::AISingerPattern pattern(1.0, 3.0, 1.5, 3.0, 44100);
    EXPECT_EQ(pattern.realStart(), 44100);
    EXPECT_EQ(pattern.playStart(), 66150);
    std::vector<float> values(44100);
    for (size_t i = 0; i < values.size(); ++i) values[i] = Stored(std::sin(0.01f * i));
    pattern.addFragment(nodes_test::MakeFragment(11025, values));  // 1.25 s .. 2.25 s
    // From 1.0 s: silent before the play window at 1.5 s, then the fragment's samples.
    const auto out = Play(pattern, 44100, 88200, 441);
    EXPECT_EQ(out[22049], 0.0f);
    EXPECT_FLOAT_EQ(out[22050], values[22050 - 11025]);
    EXPECT_FLOAT_EQ(out[55124], values[55124 - 11025]);
    EXPECT_EQ(out[55125], 0.0f);
}

TEST(AISingerPatternTest, OverlappingFragmentsCrossFade) {
    audio::AISingerPattern pattern(0.0, 3.0, 0.0, 3.0, 44100);
    const int overlap_start = 44100 - 2205;  // 0.05 s of overlap
    pattern.addFragment(Constant(0, 44100, 1.0f, {}, {overlap_start, 44100}));
    pattern.addFragment(Constant(overlap_start, 44100, 1.0f, {overlap_start, 44100}, {}));
    const auto out = Play(pattern, 0, 132300);
    const int middle = overlap_start + 1102;
    const float ratio_in = 1102.0f / 2205.0f;
    EXPECT_NEAR(out[middle], kFull * (std::pow(ratio_in, 0.25f) + std::pow(1.0f - ratio_in, 4.0f)), 1e-5);
    EXPECT_NEAR(out[middle], std::pow(0.5, 0.25) + std::pow(0.5, 4), 1e-3);
    EXPECT_FLOAT_EQ(out[overlap_start - 10], kFull);  // before the overlap: the outgoing one alone
    EXPECT_FLOAT_EQ(out[44100 + 10], kFull);          // after it: the incoming one alone
    EXPECT_EQ(out[overlap_start + 2205 + 44100 + 5], 0.0f);
}

TEST(AISingerPatternTest, AtMostTwoFragmentsMeetABlockAndTouchingOnesDoNotCount) {
    audio::AISingerPattern pattern(0.0, 1.0, 0.0, 1.0, 44100);
    pattern.addFragment(Constant(0, 1024, 0.1f));
    pattern.addFragment(Constant(1024, 1024, 0.2f));
    pattern.addFragment(Constant(2048, 1024, 0.3f));
    // The block [1024, 2048) only touches its neighbours: it plays the middle fragment.
    auto out = Play(pattern, 1024, 1024, 1024);
    EXPECT_FLOAT_EQ(out[0], Stored(0.2f));
    EXPECT_FLOAT_EQ(out[1023], Stored(0.2f));
    EXPECT_EQ(pattern.overlapErrors(), 0);
    // A block that really meets all three is silent.
    out = Play(pattern, 1000, 1100, 1100);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    EXPECT_EQ(pattern.overlapErrors(), 1);
}

TEST(AISingerPatternTest, FadeEdgesAtBlockBordersContributeInFull) {
    audio::AISingerPattern pattern(0.0, 1.0, 0.0, 1.0, 44100);
    // Fade-in ends exactly at 512, a block start; fade-out starts at 2048, a block end.
    pattern.addFragment(Constant(100, 4000, 0.5f, {100, 512}, {2048, 3000}));
    const auto out = Play(pattern, 0, 4096, 512);
    EXPECT_FLOAT_EQ(out[512], 0.5f);
    EXPECT_FLOAT_EQ(out[2047], 0.5f);
    EXPECT_LT(out[2600], 0.5f);
    EXPECT_EQ(out[100], 0.0f);
    EXPECT_GT(out[300], 0.0f);
    EXPECT_LT(out[300], 0.5f);
}

TEST(AISingerPatternTest, LongBlocksRenderAsShortOnes) {
    audio::AISingerPattern pattern(0.0, 2.0, 0.0, 2.0, 44100);
    std::vector<float> values(30000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = std::cos(0.003f * i);
    pattern.addFragment(nodes_test::MakeFragment(1000, values, {1000, 3000}, {25000, 31000}));
    pattern.SetVolumeCurve(10, {0.5f, 0.25f, 2.0f});
    EXPECT_EQ(Play(pattern, 0, 40000, 10000), Play(pattern, 0, 40000, 256));
}

TEST(AISingerPatternTest, VolumeCurveInterpolatesAndRejectsOutsideIndices) {
    audio::AISingerPattern pattern(0.0, 0.1, 0.0, 0.2, 44100);
    ASSERT_EQ(pattern.volumeCurveSize(), 10u);
    pattern.addFragment(Constant(0, 8820, 1.0f));
    media_test::LogCapture log;
    pattern.SetVolumeCurve(-1, {0.0f});
    pattern.SetVolumeCurve(10, {0.0f});
    EXPECT_TRUE(log.Contains("audio::AISingerPattern::SetVolumeCurve error: index 10, size 10", google::GLOG_WARNING));
    pattern.SetVolumeCurve(8, {0.5f, 0.0f, 7.0f});  // only the last two points change
    auto out = Play(pattern, 0, 8820);
    EXPECT_FLOAT_EQ(out[441 * 7], kFull);
    EXPECT_FLOAT_EQ(out[441 * 8], kFull * 0.5f);
    EXPECT_NEAR(out[441 * 8 + 220], 0.5f - 0.5f * 220 / 441, 1e-4);
    EXPECT_FLOAT_EQ(out[441 * 9 + 5], 0.0f);    // beyond the last point: its value
    EXPECT_FLOAT_EQ(out[441 * 10 + 5], kFull);  // after the content end: unscaled
}

TEST(AISingerPatternTest, CurveEditsPastTheFirstLengthApplyAfterTheContentGrows) {
    audio::AISingerPattern pattern(0.0, 0.1, 0.0, 0.1, 44100);
    pattern.setRange(0.0, 0.2, 0.0, 0.2);
    pattern.addFragment(Constant(0, 8820, 1.0f));
    pattern.SetVolumeCurve(15, {0.25f, 0.25f, 0.25f});
    EXPECT_EQ(pattern.volumeCurveSize(), 20u);
    const auto out = Play(pattern, 0, 8820);
    EXPECT_FLOAT_EQ(out[441 * 16], kFull * 0.25f);
    EXPECT_FLOAT_EQ(out[441 * 5], kFull);
}

TEST(AISingerPatternTest, MovesKeepTheWindowsOffsetAndRatesConvert) {
    audio::AISingerPattern pattern(12.0, 14.0, 12.5, 13.5, 44100);
    // Same lengths: a move by the play start's difference.
    pattern.setRange(20.0, 22.0, 20.7, 21.7);
    EXPECT_EQ(pattern.playStart(), static_cast<int>(44100 * 20.7));
    EXPECT_EQ(pattern.playStart() - pattern.realStart(), 22050);
    // New lengths: stored as given, an end below its start pulling the start down.
    pattern.setRange(1.0, 0.5, 12.5, 13.0);
    EXPECT_EQ(pattern.realStart(), 22050);
    EXPECT_EQ(pattern.realEnd(), 22050);
    pattern.setSampleRate(48000);
    EXPECT_EQ(pattern.playStart(), 600000);
    EXPECT_EQ(pattern.getSampleRate(), 48000);
}

TEST(AISingerPatternTest, RemovingFragments) {
    audio::AISingerPattern pattern(0.0, 1.0, 0.0, 1.0, 44100);
    const int64_t id = pattern.addFragment(Constant(0, 1000, 0.5f));
    media_test::LogCapture log;
    EXPECT_FALSE(pattern.removeFragment(id + 1));
    EXPECT_TRUE(log.Contains("Remove fragment " + std::to_string(id + 1) + " error", google::GLOG_INFO));
    EXPECT_TRUE(pattern.removeFragment(id));
    EXPECT_TRUE(log.Contains("Remove fragment " + std::to_string(id) + ": (0, 1000)", google::GLOG_INFO));
    const auto out = Play(pattern, 0, 1000);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

}  // namespace
