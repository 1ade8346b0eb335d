/*
 * Checks that a clip is put in front of existing audio files, which are replaced in place and keep
 * their codec, rate and channels. The fixture makes the clip, and the tests make songs, run the
 * batch or the single-file call, and then probe or decode the result. Progress and errors are read
 * from captured stderr. On failure the song must keep its bytes, and the temporary copy beside it
 * must be gone either way.
 */
#include "media/codec/audio_prepend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "media/codec/ffmpeg_audio_decoder.h"
#include "media_test_support.h"

namespace {

using media_test::MakeTone;
using media_test::Probe;
using media_test::ProbeDuration;
using media_test::TempDir;

class AudioPrependTest : public ::testing::Test {
 protected:
  // A loud 1 s mono clip at another rate than the files, so the encoder's
  // frames have to be regrouped.
  void SetUp() override { MakeTone(clip, 1.0, 22050, 1, 0.8, 1000); }

  bool Batch(const std::vector<std::string>& paths) {
    // GoogleTest allows one stderr capture at a time, so each one is closed before the next
    // begins. The text stays in errors for Said.
    testing::internal::CaptureStderr();
    const bool result = media::PrependAudioBatch(clip, paths);
    errors = testing::internal::GetCapturedStderr();
    return result;
  }

  bool Said(const std::string& text) const { return errors.find(text) != std::string::npos; }

  // Declared before clip, whose initializer calls it: members are built in the order of
  // declaration.
  TempDir dir;
  const std::string clip = dir.File("tag.wav");
  std::string errors;
};

TEST_F(AudioPrependTest, Mp3StartsWithTheClipAndKeepsItsFormat) {
  const std::string song = dir.File("歌 song.mp3");
  MakeTone(song, 2.0, 44100, 2, 0.2, 440, "-b:a 160k");
  ASSERT_TRUE(Batch({song}));
  EXPECT_TRUE(Said("Processing: " + song + "\n"));
  EXPECT_TRUE(Said("Success: " + song + "\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("tmp_歌 song.mp3")));

  EXPECT_EQ(Probe(song, "stream=codec_name"), "mp3");
  EXPECT_EQ(Probe(song, "stream=sample_rate"), "44100");
  EXPECT_EQ(Probe(song, "stream=channels"), "2");
  EXPECT_EQ(Probe(song, "stream=bit_rate"), "160000");
  // One second of clip and two of song. The tolerance is about three MP3 frames of 1152 samples,
  // 26 ms each, as the encoder pads to whole frames.
  EXPECT_NEAR(ProbeDuration(song), 3.0, 0.08);

  std::unique_ptr<audio::FileDataSource> result(audio::DecodeAudioFile(song, 44100));
  ASSERT_NE(result, nullptr);
  const float* s = result->getData();
  // The samples are interleaved stereo, hence the factor of two. The windows run from 0.1 to 0.9 s
  // and from 1.1 to 2.9 s, clear of the join at 1 s and of both ends.
  const double clipLevel = media_test::Rms(s, 2 * 4410, 2 * 39690);
  const double songLevel = media_test::Rms(s, 2 * 48510, 2 * 127890);
  // The song alone would measure about 0.14, so a level above 0.3 can only come from the clip.
  EXPECT_GT(clipLevel, 0.3);
  EXPECT_NEAR(songLevel, 0.2 / std::sqrt(2.0), 0.02);
}

struct WavCase {
  const char* codec;
};

class PrependWavTest : public AudioPrependTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(PrependWavTest, KeepsTheSampleFormat) {
  const std::string song = dir.File("export.wav");
  MakeTone(song, 1.5, 48000, 2, 0.2, 440, std::string("-c:a ") + GetParam().codec);
  // Decoded before the batch runs, because the batch replaces the file.
  std::unique_ptr<audio::FileDataSource> before(audio::DecodeAudioFile(song, 48000));
  ASSERT_NE(before, nullptr);
  ASSERT_TRUE(Batch({song}));
  EXPECT_EQ(Probe(song, "stream=codec_name"), GetParam().codec);
  EXPECT_EQ(Probe(song, "stream=sample_rate"), "48000");
  EXPECT_NEAR(ProbeDuration(song), 2.5, 0.01);
  // The song follows the clip sample for sample.
  std::unique_ptr<audio::FileDataSource> after(audio::DecodeAudioFile(song, 48000));
  ASSERT_NE(after, nullptr);
  const int64_t count = before->getSize();
  ASSERT_GT(after->getSize(), count);
  // Counted back from the end, so the check does not depend on how many samples the clip has after
  // resampling from 22050 to 48000 Hz.
  const float* song_samples = after->getData() + (after->getSize() - count);
  EXPECT_TRUE(std::equal(song_samples, song_samples + count, before->getData()));
  // The writer's name follows the samples, so that tags are appended.
  EXPECT_EQ(media_test::LastRiffChunks(song), (std::vector<std::string>{"data", "LIST"}));
  // rfind with position 0 matches only at the start, so any version may follow the name.
  EXPECT_EQ(Probe(song, "format_tags=encoder").rfind("Lavf", 0), 0u);
}

// Samples of 16 and 24 bits fit a float exactly, so the comparison of decoded samples can be exact
// for all three formats.
INSTANTIATE_TEST_SUITE_P(Formats, PrependWavTest,
                         ::testing::Values(WavCase{"pcm_s16le"}, WavCase{"pcm_s24le"},
                                           WavCase{"pcm_f32le"}));

TEST_F(AudioPrependTest, M4aKeepsAac) {
  const std::string song = dir.File("export.m4a");
  MakeTone(song, 2.0, 44100, 2, 0.2, 440, "-c:a aac");
  ASSERT_TRUE(Batch({song}));
  EXPECT_EQ(Probe(song, "stream=codec_name"), "aac");
  EXPECT_NEAR(ProbeDuration(song), 3.0, 0.08);
}

TEST_F(AudioPrependTest, TheFinishingStepWorksOnTheWholeResultAndCanKeepTheFileAsItWas) {
  const std::string kept = dir.File("kept.wav");
  const std::string changed = dir.File("changed.wav");
  MakeTone(kept, 1.0, 44100, 2);
  MakeTone(changed, 1.0, 44100, 2);
  const std::vector<uint8_t> kept_before = media_test::ReadBytes(kept);
  std::vector<std::string> seen;
  // The step gets the path of the temporary copy and decides its fate: false drops the copy, true
  // lets it replace the song.
  const auto finish = [&](const std::string& copy) {
    seen.push_back(copy);
    // Already the full two seconds, clip and song, so the copy is complete when the step sees it.
    EXPECT_NEAR(ProbeDuration(copy), 2.0, 0.01) << copy;
    if (copy.find("kept") != std::string::npos) return false;
    // The temporary stream closes at the end of the statement, so the tail is in the file before
    // the step returns.
    std::ofstream(copy, std::ios::binary | std::ios::app) << "tail";
    return true;
  };
  testing::internal::CaptureStderr();
  EXPECT_FALSE(media::PrependAudio(clip, kept, finish));
  EXPECT_TRUE(media::PrependAudio(clip, changed, finish));
  errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(seen, (std::vector<std::string>{dir.File("tmp_kept.wav"), dir.File("tmp_changed.wav")}));
  EXPECT_TRUE(Said("finishing step fail"));
  EXPECT_EQ(media_test::ReadBytes(kept), kept_before);
  const std::vector<uint8_t> result = media_test::ReadBytes(changed);
  // What the step appended to the copy is now at the end of the song, so the copy was moved into
  // place after the step, not before.
  EXPECT_EQ(std::string(result.end() - 4, result.end()), "tail");
  EXPECT_NEAR(ProbeDuration(changed), 2.0, 0.01);
  for (const std::string& copy : seen) EXPECT_FALSE(std::filesystem::exists(copy)) << copy;
}

TEST_F(AudioPrependTest, BatchGoesOnAfterAMissingFile) {
  const std::string missing = dir.File("gone.mp3");
  const std::string song = dir.File("song.wav");
  MakeTone(song, 1.0, 44100, 2);
  // One failure makes the whole batch return false, even though the song after it is processed.
  EXPECT_FALSE(Batch({missing, song}));
  EXPECT_TRUE(Said("file not exists\n"));
  EXPECT_TRUE(Said("Failed to prepend audio: " + missing + "\n"));
  EXPECT_TRUE(Said("Success: " + song + "\n"));
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_NEAR(ProbeDuration(song), 2.0, 0.01);
}

TEST_F(AudioPrependTest, FileThatCannotBeReadIsLeftAlone) {
  // The name says WAV but the content is no audio, so the failure comes from reading the file and
  // not from a missing path.
  const std::string broken = dir.File("broken.wav");
  { std::ofstream(broken) << std::string(5000, 'q'); }
  const std::vector<uint8_t> before = media_test::ReadBytes(broken);
  EXPECT_FALSE(Batch({broken}));
  EXPECT_TRUE(Said("Failed to prepend audio: " + broken));
  EXPECT_EQ(media_test::ReadBytes(broken), before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("tmp_broken.wav")));
}

TEST_F(AudioPrependTest, EmptyArgumentsAreRefused) {
  EXPECT_FALSE(Batch({}));
  EXPECT_TRUE(Said("Empty paths provided\n"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(media::PrependAudio(clip, ""));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Empty file path"), std::string::npos);
}

}  // namespace
