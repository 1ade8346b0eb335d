/*
 * Checks the decoder from file or memory through to interleaved float samples, using tones that
 * ffmpeg generates on the spot. Most tests follow one path: make a file in a temporary folder,
 * open it with a wanted rate or format, decode a number of seconds, then compare the result with
 * ffmpeg's own samples or with the level a sine must have. The decoder keeps its position between
 * calls, so a test needing a fresh start builds a new one. The last two tests go through
 * DecodeAudioFile, which wraps a whole decoded file in a data source.
 */
#include "media/codec/ffmpeg_audio_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "media_test_support.h"

namespace {

using media::AudioFormat;
using media::FFmpegAudioDecoder;
using media_test::LogCapture;
using media_test::MakeTone;
using media_test::Rms;
using media_test::TempDir;

// Owns the buffer that decode() hands out, which must be released with free(). The count is of
// single floats, not frames, so stereo counts twice. A pointer still null is harmless to free, but
// a copy of this struct would free the same buffer twice.
struct Samples {
  float* data = nullptr;
  int64_t count = 0;
  ~Samples() { std::free(data); }
};

TEST(FFmpegAudioDecoderTest, ResamplesFileToRequestedRate) {
  TempDir dir;
  const std::string path = dir.File("tone48k.wav");
  MakeTone(path, 2.0, 48000, 2);
  FFmpegAudioDecoder decoder;
  ASSERT_TRUE(decoder.openFile(path, 44100));
  EXPECT_EQ(decoder.channels(), 2);
  Samples out;
  out.count = decoder.decode(&out.data, 2.0);
  // 2 s x 44100 frames x 2 channels = 176400 floats, counted at the requested rate and not at the
  // file's 48000.
  EXPECT_EQ(out.count, 176400);
  ASSERT_NE(out.data, nullptr);
  // A 0.5 sine has an RMS of 0.354; the resampler's start-up delay leaves the
  // very end short, so measure the bulk.
  EXPECT_NEAR(Rms(out.data, 0, 170000), 0.354, 0.01);
}

TEST(FFmpegAudioDecoderTest, MatchesFFmpegSamplesAtNativeRate) {
  TempDir dir;
  const std::string path = dir.File("tone.wav");
  MakeTone(path, 0.5, 44100, 2, 0.7, 1000, "-c:a pcm_s16le");
  const std::vector<float> reference = media_test::ReferenceSamples(path, 44100, 2);
  ASSERT_EQ(reference.size(), 44100u);

  FFmpegAudioDecoder decoder;
  ASSERT_TRUE(decoder.openFile(path));
  Samples out;
  out.count = decoder.decode(&out.data, 0.5);
  ASSERT_EQ(out.count, 44100);
  // One 16-bit step is 1/32768, about 3e-5, so a tolerance of 1e-6 fails on a sample that is off
  // by a single step.
  for (int64_t i = 0; i < out.count; ++i) ASSERT_NEAR(out.data[i], reference[i], 1e-6) << i;
}

// MP3 frames are converted straight into the output until one would run past
// the requested length; that last one is cut. Lengths ending mid-frame and on
// a frame boundary (1152 frames) must both match FFmpeg's own samples.
TEST(FFmpegAudioDecoderTest, ConvertedStreamMatchesFFmpegUpToTheRequestedLength) {
  TempDir dir;
  const std::string path = dir.File("tone.mp3");
  MakeTone(path, 1.0, 44100, 2, 0.5, 660, "-c:a libmp3lame -b:a 192k");
  const std::vector<float> reference = media_test::ReferenceSamples(path, 44100, 2);
  // 22050 is 19 x 1152 + 162 and so no multiple of the frame length, 11520 is exactly ten frames,
  // and 1000 is shorter than one frame.
  for (const int frames : {22050, 1152 * 10, 1000}) {
    SCOPED_TRACE(frames);
    // A decoder per length, because a second decode() would carry on from where the first stopped
    // instead of from the start.
    FFmpegAudioDecoder decoder;
    ASSERT_TRUE(decoder.openFile(path, 44100));
    Samples out;
    out.count = decoder.decode(&out.data, frames / 44100.0);
    ASSERT_EQ(out.count, 2 * frames);
    ASSERT_GE(reference.size(), static_cast<size_t>(out.count));
    for (int64_t i = 0; i < out.count; ++i) ASSERT_EQ(out.data[i], reference[size_t(i)]) << i;
  }
}

TEST(FFmpegAudioDecoderTest, ShortStreamIsPaddedWithSilence) {
  TempDir dir;
  const std::string path = dir.File("tone3s.wav");
  MakeTone(path, 3.0, 44100, 2);
  FFmpegAudioDecoder decoder;
  ASSERT_TRUE(decoder.openFile(path, 44100));
  Samples out;
  out.count = decoder.decode(&out.data, 5.0);
  ASSERT_EQ(out.count, 441000);
  // 3 s of stereo is 264600 floats. Everything from there to 441000 must be exactly zero, so no
  // uninitialised memory may show through.
  EXPECT_NEAR(Rms(out.data, 0, 264600), 0.354, 0.01);
  for (int64_t i = 264600; i < out.count; ++i) ASSERT_EQ(out.data[i], 0.0f) << i;
}

TEST(FFmpegAudioDecoderTest, SuccessiveDecodesContinue) {
  TempDir dir;
  const std::string path = dir.File("tone.wav");
  MakeTone(path, 2.0, 44100, 1);
  FFmpegAudioDecoder decoder;
  ASSERT_TRUE(decoder.openFile(path, 44100));
  Samples first, second, third;
  first.count = decoder.decode(&first.data, 1.0);
  second.count = decoder.decode(&second.data, 1.0);
  // The two seconds of tone are used up by now. Decoding past the end still reports the full 44100
  // samples, all silent, rather than a shorter count.
  third.count = decoder.decode(&third.data, 1.0);
  EXPECT_EQ(first.count, 44100);
  EXPECT_EQ(second.count, 44100);
  EXPECT_EQ(third.count, 44100);
  EXPECT_GT(Rms(first.data, 0, 44100), 0.3);
  EXPECT_GT(Rms(second.data, 0, 40000), 0.3);
  EXPECT_EQ(Rms(third.data, 0, 44100), 0.0);
}

TEST(FFmpegAudioDecoderTest, DecodesMonoMp3FromMemory) {
  TempDir dir;
  const std::string path = dir.File("tone.mp3");
  MakeTone(path, 1.0, 44100, 1);
  const std::vector<uint8_t> bytes = media_test::ReadBytes(path);
  FFmpegAudioDecoder decoder;
  const AudioFormat mono{1, 44100, 3};
  ASSERT_TRUE(decoder.openMemory(bytes.data(), static_cast<int64_t>(bytes.size()), &mono));
  Samples out;
  out.count = decoder.decode(&out.data, 1.0);
  EXPECT_EQ(out.count, 44100);
  // The window leaves out the first 4000 and last 4100 samples, where the MP3 codec's edges would
  // disturb the level.
  EXPECT_NEAR(Rms(out.data, 4000, 40000), 0.354, 0.02);
}

TEST(FFmpegAudioDecoderTest, DecodesTheAudioStreamOfAVideo) {
  TempDir dir;
  const std::string path = dir.File("video.mkv");
  // The picture is the first input, so the audio is not the file's first stream and has to be
  // searched for.
  media_test::Run(
      "ffmpeg -v error -y -f lavfi -i testsrc=size=64x64:rate=10:d=1 -f lavfi -i "
      "'sine=frequency=440:sample_rate=44100:d=1' -c:v mpeg4 -c:a pcm_s16le " +
      media_test::Quote(path));
  FFmpegAudioDecoder decoder;
  ASSERT_TRUE(decoder.openFile(path, 44100));
  Samples out;
  out.count = decoder.decode(&out.data, 1.0);
  EXPECT_EQ(out.count, 44100);
  // The sine source of ffmpeg has an amplitude of 1/8, an RMS of about 0.088, hence the low
  // threshold.
  EXPECT_GT(Rms(out.data, 0, 40000), 0.05);
}

TEST(FFmpegAudioDecoderTest, RejectsBytesThatAreNotAudio) {
  LogCapture log;
  const std::string text(2000, 'x');
  FFmpegAudioDecoder decoder;
  EXPECT_FALSE(decoder.openMemory(text.data(), static_cast<int64_t>(text.size()), nullptr));
  EXPECT_TRUE(log.Contains("Could not open input", google::GLOG_ERROR));
  Samples out;
  // After a failed open, decode() returns 0 and leaves the pointer as it was, so the caller has
  // nothing to free.
  EXPECT_EQ(decoder.decode(&out.data, 1.0), 0);
  EXPECT_EQ(out.data, nullptr);
}

TEST(DecodeAudioFileTest, DecodesWholeFileWithNonAsciiName) {
  TempDir dir;
  const std::string path = dir.File("伴奏 テスト.wav");
  MakeTone(path, 1.5, 48000, 2);
  // DecodeAudioFile returns a raw pointer that the caller owns, or null on failure.
  std::unique_ptr<audio::FileDataSource> source(audio::DecodeAudioFile(path, 44100));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->getSize(), 132300);
  const AudioFormat format = source->getFormat();
  EXPECT_EQ(format, (AudioFormat{2, 44100, 3}));
  EXPECT_NEAR(Rms(source->getData(), 0, 130000), 0.354, 0.01);
}

TEST(DecodeAudioFileTest, MissingFileGivesNull) {
  LogCapture log;
  EXPECT_EQ(audio::DecodeAudioFile("/nonexistent/song.wav", 44100), nullptr);
  EXPECT_TRUE(log.Contains("Could not open source file", google::GLOG_ERROR));
}

}  // namespace
