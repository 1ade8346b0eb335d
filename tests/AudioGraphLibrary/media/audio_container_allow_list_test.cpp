/*
 * Checks that audio held in memory is opened only if its container is on the allow list. Each
 * sample is generated as a real file, read back as bytes and given both to the lookup that names a
 * demuxer and to the decoder's restricted open. Accepted containers must also decode to the right
 * length and level. Refused ones must fail with a logged error, in the decoder and in the fragment
 * built on the same bytes.
 */
#include "media/codec/audio_container_allow_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/ai/fragment.h"
#include "media/codec/ffmpeg_audio_decoder.h"
#include "media_test_support.h"

namespace {

using media::AudioContainerAllowList;
using media::FFmpegAudioDecoder;
using media_test::TempDir;

// Returns a one-second mono 440 Hz tone as bytes. They are read while the temporary directory is
// still in scope, so the caller needs no file.
std::vector<uint8_t> ToneFile(const std::string& name, const std::string& options = "") {
  TempDir dir;
  const std::string path = dir.File(name);
  media_test::MakeTone(path, 1.0, 44100, 1, 0.5, 440, options);
  return media_test::ReadBytes(path);
}

std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

struct AllowedCase {
  const char* file;
  const char* options;
  const char* demuxer;
};

class AllowedContainerTest : public ::testing::TestWithParam<AllowedCase> {};

TEST_P(AllowedContainerTest, DecodesFromMemory) {
  const std::vector<uint8_t> bytes = ToneFile(GetParam().file, GetParam().options);
  ASSERT_FALSE(bytes.empty());
  const auto size = static_cast<int64_t>(bytes.size());
  // Compares the text of the names, not the pointers.
  EXPECT_STREQ(AudioContainerAllowList::DemuxerFor(bytes.data(), size), GetParam().demuxer);

  FFmpegAudioDecoder decoder;
  const media::AudioFormat mono{1, 44100, 3};
  ASSERT_TRUE(decoder.openAllowedMemory(bytes.data(), size, &mono));
  float* samples = nullptr;
  const int64_t count = decoder.decode(&samples, 1.0);
  // One second at 44100 Hz in one channel. The count is exact for the lossy codecs too, although
  // their frames do not divide a second evenly.
  EXPECT_EQ(count, 44100);
  // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. The window leaves out both
  // ends, where codecs may distort the tone.
  EXPECT_NEAR(media_test::Rms(samples, 5000, 35000), 0.354, 0.03);
  // The caller owns the decoded buffer and releases it with free, not delete.
  std::free(samples);
}

// FFmpeg reads m4a with its mov demuxer, hence the name in the last case.
INSTANTIATE_TEST_SUITE_P(Containers, AllowedContainerTest,
                         ::testing::Values(AllowedCase{"tone.wav", "", "wav"},
                                           AllowedCase{"tone.mp3", "", "mp3"},
                                           AllowedCase{"tagged.mp3", "-id3v2_version 3 -metadata title=x", "mp3"},
                                           AllowedCase{"tone.ogg", "-c:a libvorbis", "ogg"},
                                           AllowedCase{"tone.flac", "", "flac"},
                                           AllowedCase{"tone.m4a", "-c:a aac", "mov"}),
                         [](const auto& info) {
                           // GoogleTest allows no dots in a parameter name, so tone.wav becomes
                           // tone_wav.
                           std::string name = info.param.file;
                           name[name.find('.')] = '_';
                           return name;
                         });

TEST(RefusedContainerTest, OtherContainersAndScriptsAreNeverOpened) {
  const std::vector<uint8_t> matroska = ToneFile("tone.mka", "-c:a pcm_s16le");
  // The unrestricted reader would take it; network bytes may not.
  {
    FFmpegAudioDecoder open;
    EXPECT_TRUE(open.openMemory(matroska.data(), static_cast<int64_t>(matroska.size()), nullptr));
  }
  // Besides whole files of other formats there are playlists that point at a local file, a RIFF
  // mark with no WAVE type after it, and no bytes at all.
  const std::vector<std::vector<uint8_t>> refused = {
      matroska,
      ToneFile("tone.aiff"),
      Text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile:///etc/hostname\n#EXT-X-ENDLIST\n"),
      Text("ffconcat version 1.0\nfile /etc/hostname\n"),
      Text("RIFF"),
      {},
  };
  for (size_t i = 0; i < refused.size(); ++i) {
    const std::vector<uint8_t>& bytes = refused[i];
    const auto size = static_cast<int64_t>(bytes.size());
    EXPECT_EQ(AudioContainerAllowList::DemuxerFor(bytes.data(), size), nullptr) << i;
    // A new capture for each input, so an error logged for one cannot satisfy the check for the
    // next.
    media_test::LogCapture log;
    FFmpegAudioDecoder decoder;
    EXPECT_FALSE(decoder.openAllowedMemory(bytes.data(), size, nullptr)) << i;
    float* samples = nullptr;
    EXPECT_EQ(decoder.decode(&samples, 1.0), 0);

    audio::Fragment fragment(bytes.data(), size, 0.0, 1.0, 0, 0, 0, 0, 44100);
    EXPECT_EQ(fragment.samples, nullptr) << i;
    EXPECT_TRUE(log.Contains("Open failed", google::GLOG_ERROR)) << i;
  }
}

TEST(RefusedContainerTest, OversizeInputIsRefusedUnread) {
  std::vector<uint8_t> bytes = ToneFile("tone.wav");
  // The resize pads a valid WAV file with zeros to one byte over the limit, so only its size can
  // be the reason for refusal.
  bytes.resize(static_cast<size_t>(AudioContainerAllowList::kMaxBytes) + 1);
  media_test::LogCapture log;
  FFmpegAudioDecoder decoder;
  EXPECT_FALSE(decoder.openAllowedMemory(bytes.data(), static_cast<int64_t>(bytes.size()), nullptr));
  EXPECT_TRUE(log.Contains("exceeds", google::GLOG_ERROR));

  // The limit itself is still allowed, and a decoder that has refused one input can open another.
  bytes.resize(static_cast<size_t>(AudioContainerAllowList::kMaxBytes));
  EXPECT_TRUE(decoder.openAllowedMemory(bytes.data(), static_cast<int64_t>(bytes.size()), nullptr));
}

}  // namespace
