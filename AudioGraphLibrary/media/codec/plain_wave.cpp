/*
 * Recognises an uncompressed WAV by walking its chunks, then turns its samples into floats. Parse
 * checks the RIFF header, takes the layout from the format chunk and stops at the data chunk,
 * leaving a pointer into the caller's bytes rather than a copy. Convert reads through that
 * pointer, so it needs a Parse that returned null. A refusal can leave some fields already set.
 */
#include "media/codec/plain_wave.h"

#include <algorithm>
#include <cstring>

namespace media {

namespace {

constexpr int64_t kChunkHeader = 8;
constexpr int64_t kPcmFormatLength = 16;
constexpr int kTagPcm = 1;
constexpr int kTagFloat = 3;
constexpr int kTagExtensible = 0xfffe;
constexpr int64_t kExtensibleFormatLength = 40;
// The sub-format GUID of an extensible header past its leading format tag.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

uint32_t Le(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  // Starts at the highest byte, so neither alignment nor host byte order matters: 0x44 0xAC gives
  // 0xAC44, 44100.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

bool Is(const uint8_t* at, const char* tag) { return std::memcmp(at, tag, 4) == 0; }

}  // namespace

const char* PlainWave::Parse(const void* bytes, int64_t size) {
  *this = PlainWave();
  const auto* data = static_cast<const uint8_t*>(bytes);
  if (data == nullptr || size < 12 || !Is(data, "RIFF") || !Is(data + 8, "WAVE")) return "not RIFF/WAVE";
  bool haveFormat = false;
  int blockAlign = 0;
  for (int64_t at = 12; size - at >= kChunkHeader;) {
    const uint8_t* chunk = data + at;
    const int64_t length = Le(chunk + 4, 4);
    const int64_t body = at + kChunkHeader;
    // Keeps the reads of the body below inside the buffer, whatever length the chunk claims.
    if (length > size - body) return "a chunk runs past the end";
    if (Is(chunk, "fmt ")) {
      if (haveFormat) return "two format chunks";
      if (length < kPcmFormatLength) return "short format chunk";
      const uint8_t* format = data + body;
      int tag = static_cast<int>(Le(format, 2));
      channelCount = static_cast<int>(Le(format + 2, 2));
      // The mask clears the top bit so the rate cannot turn negative as an int.
      rate = static_cast<int>(Le(format + 4, 4) & 0x7fffffffu);
      blockAlign = static_cast<int>(Le(format + 12, 2));
      const int bits = static_cast<int>(Le(format + 14, 2));
      if (tag == kTagExtensible) {
        // Taken only when it says no more than a plain header would.
        if (length < kExtensibleFormatLength || Le(format + 16, 2) < 22 || Le(format + 18, 2) != uint32_t(bits) ||
            std::memcmp(format + 26, kSubFormatTail, sizeof kSubFormatTail) != 0)
          return "an extensible format beyond plain PCM";
        // The sub-format's first two bytes hold the real tag, so the checks below treat both
        // header kinds alike.
        tag = static_cast<int>(Le(format + 24, 2));
      }
      const bool pcm = tag == kTagPcm && (bits == 16 || bits == 24 || bits == 32);
      if (!pcm && !(tag == kTagFloat && bits == 32)) return "not 16, 24 or 32-bit PCM or 32-bit float";
      if (channelCount < 1 || rate < 1) return "no channels or no sample rate";
      if (blockAlign != channelCount * bits / 8) return "block size disagrees with the sample size";
      isFloat = tag == kTagFloat;
      bytesPerSample = bits / 8;
      haveFormat = true;
    } else if (Is(chunk, "data")) {
      if (!haveFormat) return "data before the format";
      // Further data chunks would continue the stream; only the plain layout is read here.
      if (body + length != size) return "the data chunk is not the last";
      // blockAlign cannot be zero here: it matched at least one channel of at least 16 bits.
      if (length % blockAlign != 0) return "the data ends inside a frame";
      samples = data + body;
      frameCount = length / blockAlign;
      return nullptr;
    }
    // RIFF pads odd chunks to an even size, so stepping by length alone is right only for even
    // ones.
    if (length % 2 != 0) return "an odd-sized chunk";
    at = body + length;
  }
  return "no data chunk";
}

void PlainWave::Convert(int64_t first, float* out, int64_t count) const {
  // Counted in samples, not frames: with 100 stereo frames, first 90 and count 64, 20 samples are
  // converted and 44 zeroed. A start past the end clamps to 0.
  const int64_t available = std::clamp<int64_t>((frameCount - first) * channelCount, 0, count);
  if (available == 0) {
    std::fill(out, out + count, 0.0f);
    return;
  }
  const uint8_t* in = samples + first * channelCount * bytesPerSample;
  if (isFloat) {
    std::memcpy(out, in, static_cast<size_t>(available) * sizeof(float));
  } else {
    // The scale FFmpeg's converter applies: integer to float, then a power of two.
    for (int64_t i = 0; i < available; ++i, in += bytesPerSample) {
      if (bytesPerSample == 2) {
        out[i] = static_cast<float>(static_cast<int16_t>(Le(in, 2))) * (1.0f / (1 << 15));
      } else {
        // Moving 24 bits to the top puts their sign bit in bit 31, so one scale serves both
        // widths: 0x800000 becomes 0x80000000, which gives -1.0.
        const uint32_t raw = bytesPerSample == 3 ? Le(in, 3) << 8 : Le(in, 4);
        out[i] = static_cast<float>(static_cast<int32_t>(raw)) * (1.0f / (1U << 31));
      }
    }
  }
  std::fill(out + available, out + count, 0.0f);
}

}  // namespace media
