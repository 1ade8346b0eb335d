/*
 * Checks how a fragment turns encoded bytes and times in seconds into a run of 16-bit samples with
 * positions on the song's timeline. ToneBytes supplies a mono wave, MakeFragment builds the
 * fragment, and Decoded gives the plain decoder output for the same bytes, so that any difference
 * between the two is the fragment's own doing: its edge fades and its rounding. Further tests
 * cover a request longer than the wave, one too short to fade, and bytes that do not decode.
 */
#include "audio/ai/fragment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "media/codec/ffmpeg_audio_decoder.h"
#include "media_test_support.h"

namespace {

using media_test::MakeTone;
using media_test::TempDir;

// The bytes are read before the temporary folder is removed on return, so the result does not
// depend on the file.
std::vector<uint8_t> ToneBytes(double seconds, int rate) {
  TempDir dir;
  const std::string path = dir.File("wave.wav");
  MakeTone(path, seconds, rate, 1, 0.5, 300);
  return media_test::ReadBytes(path);
}

// What the decoder alone gives for the bytes, before the edge fades.
std::vector<float> Decoded(const std::vector<uint8_t>& bytes, int rate, double seconds) {
  media::FFmpegAudioDecoder decoder;
  const media::AudioFormat mono{1, rate, 3};
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns one.
  EXPECT_TRUE(decoder.openMemory(bytes.data(), static_cast<int64_t>(bytes.size()), &mono));
  float* data = nullptr;
  const int64_t count = decoder.decode(&data, seconds);
  // Copied so that the decoder's buffer can be freed here. A failed decode gives a count of 0 and
  // an empty vector.
  std::vector<float> samples(data, data + count);
  std::free(data);
  return samples;
}

std::shared_ptr<audio::Fragment> MakeFragment(const std::vector<uint8_t>& bytes, double start,
                                              double end, int rate) {
  // The four fade times lie at different distances from start and end, so mixed-up arguments would
  // show in the resulting positions.
  return std::make_shared<audio::Fragment>(bytes.data(), static_cast<int64_t>(bytes.size()), start,
                                           end, start + 0.5, start + 0.75, end - 0.25, end - 0.125,
                                           rate);
}

TEST(FragmentTest, PlacesAndFadesTheDecodedWave) {
  const std::vector<uint8_t> bytes = ToneBytes(1.0, 44100);
  const auto fragment = MakeFragment(bytes, 2.0, 3.0, 44100);
  EXPECT_EQ(fragment->start, 88200);
  EXPECT_EQ(fragment->sampleCount, 44100);
  EXPECT_EQ(fragment->end, 132300);
  EXPECT_EQ(fragment->fadeInStart, 110250);
  EXPECT_EQ(fragment->fadeInEnd, 121275);
  EXPECT_EQ(fragment->fadeOutStart, 121275);
  // Seconds become samples by truncation: 2.875 x 44100 = 126787.5, which is stored as 126787.
  EXPECT_EQ(fragment->fadeOutEnd, 126787);

  const std::vector<float> decoded = Decoded(bytes, 44100, 1.0);
  ASSERT_EQ(decoded.size(), 44100u);
  // Kept in 16 bits: within half a step of the faded decode.
  const auto s = [&](int i) { return fragment->sample(i); };
  constexpr float kStep = audio::Fragment::kUnit;
  // The edges are faded linearly over 2048 samples: sample 0 has gain 0, sample 1024 has 1024/2048
  // = 0.5, and the last one has 1/2048. Sample 20000 lies outside both ramps and must be
  // untouched.
  EXPECT_EQ(s(0), 0.0f);
  EXPECT_NEAR(s(1024), decoded[1024] * 0.5f, kStep / 2);
  EXPECT_EQ(s(20000), decoded[20000]);
  EXPECT_NEAR(s(44100 - 1024), decoded[44100 - 1024] * 0.5f, kStep / 2);
  EXPECT_NEAR(s(44099), decoded[44099] / 2048.0f, kStep / 2);
}

TEST(FragmentTest, LongerRequestEndsInSilence) {
  const std::vector<uint8_t> bytes = ToneBytes(1.0, 44100);
  const auto fragment = MakeFragment(bytes, 0.0, 2.0, 44100);
  ASSERT_EQ(fragment->sampleCount, 88200);
  EXPECT_EQ(fragment->end, 88200);
  std::vector<float> samples(static_cast<size_t>(fragment->sampleCount));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = fragment->sample(static_cast<int64_t>(i));
  // Starts at 3000 to stay clear of the 2048-sample fade at the front.
  EXPECT_GT(media_test::Rms(samples.data(), 3000, 40000), 0.3);
  EXPECT_EQ(media_test::Rms(samples.data(), 44100, 88200), 0.0);
}

TEST(FragmentTest, ShortFragmentKeepsItsSamples) {
  const std::vector<uint8_t> bytes = ToneBytes(1.0, 8192);
  const auto fragment = MakeFragment(bytes, 0.0, 0.25, 8192);
  // 0.25 s x 8192 = 2048 samples, too few for two separate ramps of 2048, and here no edge fade is
  // applied at all.
  ASSERT_EQ(fragment->sampleCount, 2048);
  const std::vector<float> decoded = Decoded(bytes, 8192, 0.25);
  // The wave is 16-bit: its samples come back exactly.
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(fragment->sample(i), decoded[i]) << i;
}

TEST(FragmentTest, GarbageBytesGiveAnEmptyFragment) {
  media_test::LogCapture log;
  const std::string garbage(3000, '\x5a');
  audio::Fragment fragment(garbage.data(), static_cast<int64_t>(garbage.size()), 1.0, 2.0, 0, 0, 0,
                           0, 44100);
  EXPECT_TRUE(log.Contains("Open failed", google::GLOG_ERROR));
  EXPECT_EQ(fragment.samples, nullptr);
  EXPECT_EQ(fragment.sampleCount, 0);
  // The start is still computed from its time, but the end stays 0 and so lies before it. An empty
  // fragment is recognised by its count or its null samples, not by its positions.
  EXPECT_EQ(fragment.end, 0);
  EXPECT_EQ(fragment.start, 44100);
}

}  // namespace
