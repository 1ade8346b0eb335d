/*
 * Checks the encoder by exporting a known two-channel tone and examining the finished file with
 * ffprobe, ffmpeg or the project's own decoder. ToneBlock computes the signal, Feed cuts it into
 * blocks and Export runs the whole sequence of open, write, flush and stop. Tests that need to set
 * the bit rate, interleave two encoders or cancel midway spell out that sequence themselves.
 * Besides codec, rate, channels and level, they check what happens on disk: the temporary file
 * goes away, and an existing target changes only when an export finishes.
 */
#include "media/codec/ffmpeg_audio_encoder.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "media/codec/ffmpeg_audio_decoder.h"
#include "media_test_support.h"

namespace {

using media::AudioFormat;
using media::FFmpegAudioEncoder;
using media_test::LogCapture;
using media_test::Probe;
using media_test::TempDir;

constexpr int kRate = 44100;
// Describes the blocks ToneBlock makes, so every open() here passes it as the input format. The
// third argument of open() is what varies between tests.
const AudioFormat kGraphFormat{2, kRate, 8};

// A 0.5 sine on the left and a 0.25 one on the right, in 256-sample blocks.
juce::AudioBuffer<float> ToneBlock(int64_t offset) {
  juce::AudioBuffer<float> block(2, 256);
  for (int i = 0; i < 256; ++i) {
    // The phase comes from the absolute sample position, so consecutive blocks join without a jump
    // and a test can recompute any sample from its offset alone.
    const double phase = 2.0 * M_PI * 440.0 * double(offset + i) / kRate;
    block.setSample(0, i, float(0.5 * std::sin(phase)));
    block.setSample(1, i, float(0.25 * std::sin(phase)));
  }
  return block;
}

// Feeds `seconds` of the tone the way the export writer does, last block flushed.
void Feed(FFmpegAudioEncoder& encoder, double seconds) {
  const int64_t total = int64_t(seconds * kRate);
  for (int64_t written = 0;; written += 256) {
    // Blocks are never shortened, so the output runs slightly over: one second is 44100 samples,
    // but the last block starts at 44032 and ends at 44288, about 4 ms more. Even zero seconds
    // writes one block, which is also the flushed one.
    const bool done = written + 256 >= total;
    encoder.write(ToneBlock(written), done);
    if (done) break;
  }
}

// Returns false only when open() refuses the format. The file is complete only after stop(), so
// callers may look at it once this has returned.
bool Export(const std::string& path, const AudioFormat& output, double seconds = 1.0) {
  auto encoder = FFmpegAudioEncoder::create();
  if (!encoder->open(path, kGraphFormat, output)) return false;
  Feed(*encoder, seconds);
  encoder->flush();
  encoder->stop();
  return true;
}

// The name is the whole file name, because its extension selects the container and codec. The
// codec is spelled the way ffprobe reports it.
struct FormatCase {
  const char* name;
  int sampleFormat;
  const char* codec;
};

class EncoderFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(EncoderFormatTest, WritesTheCodecOfTheExtension) {
  TempDir dir;
  const FormatCase& c = GetParam();
  const std::string path = dir.File(c.name);
  ASSERT_TRUE(Export(path, {2, kRate, c.sampleFormat}));
  EXPECT_EQ(Probe(path, "stream=codec_name"), c.codec);
  EXPECT_EQ(Probe(path, "stream=sample_rate"), "44100");
  EXPECT_EQ(Probe(path, "stream=channels"), "2");
  // Lossy codecs pad to whole frames. An MP3 frame of 1152 samples lasts 26 ms, so 0.06 s leaves
  // room for two of them.
  EXPECT_NEAR(media_test::ProbeDuration(path), 1.0, 0.06);
  // The export is written beside its target under a tmp_ name, and that file must be gone once the
  // export is done.
  EXPECT_FALSE(std::filesystem::exists(dir.File(std::string("tmp_") + c.name)));
}

// For WAV the sample format decides between 16-bit, 24-bit and float PCM. MP3 and M4A are given
// format 8, the same as the input blocks.
INSTANTIATE_TEST_SUITE_P(Formats, EncoderFormatTest,
                         ::testing::Values(FormatCase{"s16.wav", 1, "pcm_s16le"},
                                           FormatCase{"s24.wav", 2, "pcm_s24le"},
                                           FormatCase{"f32.wav", 3, "pcm_f32le"},
                                           FormatCase{"song.mp3", 8, "mp3"},
                                           FormatCase{"song.m4a", 8, "aac"}));

TEST(FFmpegAudioEncoderTest, WavNamesItsWriterAfterTheSamples) {
  // Tags are written at the end of the file: with nothing to move before the
  // samples, tagging an export appends.
  TempDir dir;
  const std::string path = dir.File("mix.wav");
  ASSERT_TRUE(Export(path, {2, kRate, 2}));
  EXPECT_EQ(media_test::LastRiffChunks(path), (std::vector<std::string>{"data", "LIST"}));
  // rfind with position 0 tests for a prefix, so the version number following "Lavf" may change
  // freely.
  EXPECT_EQ(Probe(path, "format_tags=encoder").rfind("Lavf", 0), 0u);
}

TEST(FFmpegAudioEncoderTest, RefusesWhatItCannotWrite) {
  TempDir dir;
  LogCapture log;
  // Four ways to be refused: a sample format WAV cannot hold, two extensions that are not offered,
  // and a known one in capitals, since the match is case-sensitive.
  for (const auto& [name, format] : std::vector<std::pair<std::string, int>>{
           {"planar.wav", 8}, {"song.ogg", 8}, {"song.M4A", 8}, {"song.flac", 3}}) {
    auto encoder = FFmpegAudioEncoder::create();
    EXPECT_FALSE(encoder->open(dir.File(name), kGraphFormat, {2, kRate, format})) << name;
    encoder->write(ToneBlock(0), true);  // ignored once open failed
    encoder->stop();
  }
  EXPECT_TRUE(log.Contains("Could not open output codec", google::GLOG_ERROR));
  // A refused open must leave neither an output file nor a temporary one behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(FFmpegAudioEncoderTest, FloatWavKeepsTheSamples) {
  TempDir dir;
  const std::string path = dir.File("mix.wav");
  ASSERT_TRUE(Export(path, {2, kRate, 3}, 0.5));
  std::unique_ptr<audio::FileDataSource> source(audio::DecodeAudioFile(path, kRate));
  ASSERT_NE(source, nullptr);
  // At least, not exactly: Feed rounds 22050 frames up to 87 blocks of 256, which is 22272.
  ASSERT_GE(source->getSize(), 2 * 22050);
  const float* data = source->getData();
  for (int i = 0; i < 22050; ++i) {
    // A block starting at offset i has frame i as its first sample, so index 0 is the expected
    // value. The decoded data is interleaved, with left at 2i and right at 2i + 1.
    const juce::AudioBuffer<float> block = ToneBlock(i);
    ASSERT_FLOAT_EQ(data[2 * i], block.getSample(0, 0)) << i;
    ASSERT_FLOAT_EQ(data[2 * i + 1], block.getSample(1, 0)) << i;
  }
}

TEST(FFmpegAudioEncoderTest, Mp3TakesTheEncodersOwnSampleFormat) {
  TempDir dir;
  LogCapture log;
  const std::string path = dir.File("mono.mp3");
  auto encoder = FFmpegAudioEncoder::create();
  // Set before open(), which is where the codec is configured.
  encoder->bitRate = 128000;
  // Mono exports hand interleaved float to the MP3 and AAC encoders.
  ASSERT_TRUE(encoder->open(path, kGraphFormat, {1, 48000, 3}));
  // The unsupported format is logged as an error, yet open() succeeds and the encoder goes on with
  // a format of its own.
  EXPECT_TRUE(log.Contains("Could not support sampleFormat 3", google::GLOG_ERROR));
  EXPECT_EQ(encoder->frameSize(), 1152);
  Feed(*encoder, 1.0);
  encoder->flush();
  encoder->stop();
  EXPECT_EQ(Probe(path, "stream=channels"), "1");
  EXPECT_EQ(Probe(path, "stream=sample_rate"), "48000");
  EXPECT_EQ(Probe(path, "stream=bit_rate"), "128000");
  EXPECT_NEAR(media_test::ProbeDuration(path), 1.0, 0.06);
}

// A mono export is the mix's two sides averaged, as its 16- and 24-bit WAV
// was: the float formats (MP3, M4A, 32-bit WAV) summed them at -3 dB each, so a
// centred voice came out 3 dB louder and a limited mix clipped.
TEST(FFmpegAudioEncoderTest, MonoIsTheAverageOfBothSidesInEveryFormat) {
  struct Case {
    const char* file;
    int sampleFormat;
    double tolerance;
  };
  // The tone: 0.5 left and 0.25 right, so the average is a 0.375 sine.
  const double expected = 0.375 / std::sqrt(2.0);
  // The expected RMS is about 0.265, and each tolerance is a fraction of it: 0.2% for WAV, 5% for
  // the lossy codecs. Summing the sides at -3 dB would give 0.375, far outside both.
  for (const Case& c : {Case{"mono16.wav", 1, 0.002}, Case{"mono24.wav", 2, 0.002}, Case{"mono32.wav", 3, 0.002},
                        Case{"mono.mp3", 3, 0.05}, Case{"mono.m4a", 3, 0.05}}) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const std::string path = dir.File(c.file);
    ASSERT_TRUE(Export(path, {1, kRate, c.sampleFormat}));
    const std::vector<float> samples = media_test::ReferenceSamples(path, kRate, 1);
    ASSERT_GT(samples.size(), size_t(kRate / 2));
    // The middle of the second, clear of the codecs' priming and tail.
    EXPECT_NEAR(media_test::Rms(samples.data(), kRate / 4, kRate / 2), expected, expected * c.tolerance);
  }
}

TEST(FFmpegAudioEncoderTest, MonoM4aOpens) {
  TempDir dir;
  const std::string path = dir.File("mono.m4a");
  ASSERT_TRUE(Export(path, {1, kRate, 3}));
  EXPECT_EQ(Probe(path, "stream=codec_name"), "aac");
  EXPECT_EQ(Probe(path, "stream=channels"), "1");
}

// Writes to both encoders alternate, so a sample counter shared between them would shift the start
// times and stretch the durations. Each instance has to count its own samples.
TEST(FFmpegAudioEncoderTest, TwoEncodersAtOnceStampFromZero) {
  TempDir dir;
  const std::string a = dir.File("vocal.mp3");
  const std::string b = dir.File("accompaniment.mp3");
  auto first = FFmpegAudioEncoder::create();
  auto second = FFmpegAudioEncoder::create();
  ASSERT_TRUE(first->open(a, kGraphFormat, {2, kRate, 8}));
  ASSERT_TRUE(second->open(b, kGraphFormat, {2, kRate, 8}));
  const int64_t total = kRate;
  for (int64_t written = 0; written < total; written += 256) {
    first->write(ToneBlock(written), written + 256 >= total);
    second->write(ToneBlock(written), written + 256 >= total);
  }
  for (auto* encoder : {first.get(), second.get()}) {
    encoder->flush();
    encoder->stop();
  }
  for (const auto& path : {a, b}) {
    EXPECT_NEAR(media_test::ProbeDuration(path), 1.0, 0.06) << path;
    // An MP3 may report a short codec delay as its start time, so the check allows 50 ms instead
    // of demanding zero.
    EXPECT_NEAR(std::stod(Probe(path, "stream=start_time")), 0.0, 0.05) << path;
  }
}

TEST(FFmpegAudioEncoderTest, CancelledExportLeavesTheOldFileAlone) {
  TempDir dir;
  LogCapture log;
  const std::string path = dir.File("导出.wav");
  media_test::MakeTone(path, 0.2, kRate, 2);
  const std::vector<uint8_t> before = media_test::ReadBytes(path);
  auto encoder = FFmpegAudioEncoder::create();
  ASSERT_TRUE(encoder->open(path, kGraphFormat, {2, kRate, 1}));
  // None of the 20 blocks is marked as the last, so the export is still in progress when it is
  // cancelled.
  for (int i = 0; i < 20; ++i) encoder->write(ToneBlock(i * 256), false);
  // Must be set before stop(), which reads it to choose between finishing the file and discarding
  // it.
  encoder->cancelled = true;
  encoder->stop();
  // The trailer message is logged at error level even when an export succeeds, as the next test
  // expects. Contains compares the level exactly, so if that level changes, this check would pass
  // without testing anything.
  EXPECT_FALSE(log.Contains("av_writer_trailer", google::GLOG_ERROR));
  EXPECT_EQ(media_test::ReadBytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("tmp_导出.wav")));
}

TEST(FFmpegAudioEncoderTest, FinishedExportReplacesTheOldFile) {
  TempDir dir;
  LogCapture log;
  const std::string path = dir.File("导出.wav");
  media_test::MakeTone(path, 0.2, kRate, 2);
  ASSERT_TRUE(Export(path, {2, kRate, 1}, 1.0));
  EXPECT_TRUE(log.Contains("FFmpegAudioEncoder::stop() av_writer_trailer", google::GLOG_ERROR));
  // Tells the new file from the old by length: 1.0 s against 0.2 s. The 4 ms that Feed adds fit
  // within the tolerance.
  EXPECT_NEAR(media_test::ProbeDuration(path), 1.0, 0.01);
}

}  // namespace

// The user's file has the very name the encoder would pick for its temporary. It must survive byte
// for byte while the export to song.wav still completes.
TEST(FFmpegAudioEncoderTest, AUserFileNamedLikeTheTemporaryIsNotOverwritten) {
  TempDir dir;
  const std::string path = dir.File("song.wav");
  const std::string users_file = dir.File("tmp_song.wav");
  media_test::MakeTone(users_file, 0.2, kRate, 2);
  const std::vector<uint8_t> before = media_test::ReadBytes(users_file);
  ASSERT_TRUE(Export(path, {2, kRate, 1}, 1.0));
  EXPECT_EQ(media_test::ReadBytes(users_file), before);
  EXPECT_NEAR(media_test::ProbeDuration(path), 1.0, 0.01);
}
