/*
 * Checks the fast WAV reader against FFmpeg. PlainWave::Parse returns null when it accepts the
 * bytes and a reason when it declines them. DecodeBoth opens the same bytes once through
 * openAllowedMemory and once through openMemory, and the samples must agree bit for bit whether or
 * not the fast reader took them. The second test patches single header fields of a good file to
 * pin down which layouts are declined.
 */
#include "media/codec/ffmpeg_audio_decoder.h"
#include "media/codec/plain_wave.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media_test_support.h"

namespace {

using media::AudioFormat;
using media::FFmpegAudioDecoder;
using media::PlainWave;

std::vector<float> Decode(FFmpegAudioDecoder& decoder, double seconds) {
  float* data = nullptr;
  const int64_t count = decoder.decode(&data, seconds);
  std::vector<float> samples(data, data + count);
  std::free(data);
  return samples;
}

// A tone in the given sample layout (an ffmpeg codec name), as bytes.
std::vector<uint8_t> Wave(const std::string& codec, int rate, int channels, double seconds = 0.3) {
  media_test::TempDir dir;
  const std::string path = dir.File("w.wav");
  // With -bitexact ffmpeg leaves out its own LIST chunk, so that only the format and the samples
  // remain.
  media_test::MakeTone(path, seconds, rate, channels, 0.7, 440, "-c:a " + codec + " -bitexact");
  return media_test::ReadBytes(path);
}

// Whether the fast reader took the bytes, and what both readers gave, asking
// 0.5 s (longer than the tone) so the padding shows too.
struct Both {
  bool plain = false;
  std::vector<float> direct;
  std::vector<float> ffmpeg;
};

Both DecodeBoth(const std::vector<uint8_t>& bytes, const AudioFormat& format) {
  Both both;
  both.plain = PlainWave().Parse(bytes.data(), static_cast<int64_t>(bytes.size())) == nullptr;
  FFmpegAudioDecoder allowed;
  // Expected to succeed even when Parse declined the bytes, as it does for the 8-bit and ADPCM
  // cases.
  EXPECT_TRUE(allowed.openAllowedMemory(bytes.data(), static_cast<int64_t>(bytes.size()), &format));
  both.direct = Decode(allowed, 0.5);
  FFmpegAudioDecoder probed;
  // The comparison side, opened by FFmpeg's probing from the same bytes and with the same target
  // format.
  EXPECT_TRUE(probed.openMemory(bytes.data(), static_cast<int64_t>(bytes.size()), &format));
  both.ffmpeg = Decode(probed, 0.5);
  return both;
}

TEST(PlainWaveTest, ReadsPcmAsFFmpegDoesBitForBit) {
  struct Case {
    const char* codec;
    int rate;
    int channels;
    bool plain;
  };
  const Case cases[] = {
      {"pcm_s16le", 44100, 1, true},  {"pcm_s24le", 44100, 1, true}, {"pcm_s32le", 44100, 1, true},
      {"pcm_f32le", 44100, 1, true},  {"pcm_s16le", 22050, 1, true},  // resampled by FFmpeg
      {"pcm_s16le", 44100, 2, true},                                  // mixed down by FFmpeg
      {"pcm_u8", 44100, 1, false},    {"adpcm_ms", 44100, 1, false},
  };
  const AudioFormat mono{1, 44100, 3};
  for (const Case& c : cases) {
    const std::string name = std::string(c.codec) + " " + std::to_string(c.rate) + "/" + std::to_string(c.channels);
    const Both both = DecodeBoth(Wave(c.codec, c.rate, c.channels), mono);
    EXPECT_EQ(both.plain, c.plain) << name;
    // 0.5 s of mono at 44100 is 22050 samples, whatever rate and channel count the source has.
    ASSERT_EQ(both.direct.size(), 22050u) << name;
    ASSERT_EQ(both.direct.size(), both.ffmpeg.size()) << name;
    // Compares bytes and not values, so even 0.0 against -0.0 would fail. The sizes were asserted
    // equal above, which keeps memcmp inside both buffers.
    EXPECT_EQ(std::memcmp(both.direct.data(), both.ffmpeg.data(), both.direct.size() * sizeof(float)), 0) << name;
    // The 0.3 s tone ends at about sample 13230, so the last sample belongs to the padding.
    EXPECT_EQ(both.direct.back(), 0.0f) << name;
  }
}

TEST(PlainWaveTest, DeclinesAnythingButThePlainLayout) {
  // 80 samples of 2 bytes keep the data size at 160, small enough for one byte. The chunk search
  // below reads only the lowest byte of a size.
  const std::vector<uint8_t> good = Wave("pcm_s16le", 8000, 1, 0.01);
  // The unpatched file has to be accepted, or the refusals below would prove nothing.
  ASSERT_EQ(PlainWave().Parse(good.data(), static_cast<int64_t>(good.size())), nullptr);
  // ffmpeg writes "fmt " at 12, a LIST chunk of its own when not bit-exact, then "data".
  size_t data_at = 12;
  while (std::memcmp(&good[data_at], "data", 4) != 0) data_at += 8 + good[data_at + 4];
  // Returns a copy of the good file with a few bytes overwritten. The offsets below are those of
  // the WAV header: 16 is the format chunk's size, 20 the format tag, 22 the channel count and 32
  // the block size, which is 2 for 16-bit mono.
  auto with = [&](size_t at, std::initializer_list<uint8_t> patch) {
    std::vector<uint8_t> bytes = good;
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
  };
  std::vector<uint8_t> trailing = good;
  // An empty but well-formed chunk, so that its place after the samples is the only thing unusual
  // about it.
  trailing.insert(trailing.end(), {'L', 'I', 'S', 'T', 0, 0, 0, 0});
  // One byte less leaves 159 of the 160 declared, which ends in the middle of a 2-byte frame.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"RF64", with(0, {'R', 'F', '6', '4'})},
      {"extensible format", with(20, {0xfe, 0xff})},
      {"block size off", with(32, {4})},
      {"no channels", with(22, {0})},
      {"chunk past the end", with(16, {0xff, 0xff, 0xff, 0x7f})},
      {"data size past the end", with(data_at + 4, {0xff, 0xff, 0xff, 0xff})},
      {"chunk after the data", trailing},
      {"half a frame", truncated},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
  };
  for (const auto& c : cases) {
    const char* reason = PlainWave().Parse(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    // Only asks that some reason is given; which one is not checked, so the wording may change.
    EXPECT_NE(reason, nullptr) << c.name;
  }
  // A null pointer with size 0 must be declined as well, which means checking the length before
  // reading.
  EXPECT_NE(PlainWave().Parse(nullptr, 0), nullptr);
}

}  // namespace
