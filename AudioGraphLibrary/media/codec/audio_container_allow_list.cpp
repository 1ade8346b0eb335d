#include "media/codec/audio_container_allow_list.h"

#include <cstring>

namespace media {

namespace {

constexpr int64_t kId3HeaderLength = 10;

bool HasTag(const uint8_t* at, int64_t left, const char* tag) {
  const auto length = static_cast<int64_t>(std::strlen(tag));
  return left >= length && std::memcmp(at, tag, static_cast<size_t>(length)) == 0;
}

// FFmpeg skips leading ID3v2 tags before any demuxer reads, so the container
// is whatever follows them.
int64_t SkipId3Tags(const uint8_t* data, int64_t size) {
  int64_t at = 0;
  while (size - at >= kId3HeaderLength && HasTag(data + at, size - at, "ID3")) {
    const uint8_t* header = data + at;
    const int64_t body = (int64_t{header[6] & 0x7f} << 21) | (int64_t{header[7] & 0x7f} << 14) |
                         (int64_t{header[8] & 0x7f} << 7) | int64_t{header[9] & 0x7f};
    const bool footer = (header[5] & 0x10) != 0;
    at += kId3HeaderLength + body + (footer ? kId3HeaderLength : 0);
  }
  return at;
}

// An MPEG audio frame header: sync, a defined version and layer, a usable
// bitrate and sample rate. ADTS AAC (layer 0) is not one.
bool IsMpegAudioFrame(const uint8_t* at, int64_t left) {
  if (left < 4 || at[0] != 0xff || (at[1] & 0xe0) != 0xe0) return false;
  const int version = (at[1] >> 3) & 3;
  const int layer = (at[1] >> 1) & 3;
  const int bitrate = at[2] >> 4;
  const int rate = (at[2] >> 2) & 3;
  return version != 1 && layer != 0 && bitrate != 0xf && rate != 3;
}

}  // namespace

const char* AudioContainerAllowList::DemuxerFor(const void* data, int64_t size) {
  if (data == nullptr || size <= 0 || size > kMaxBytes) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const int64_t start = SkipId3Tags(bytes, size);
  if (start >= size) return nullptr;
  const uint8_t* at = bytes + start;
  const int64_t left = size - start;
  if ((HasTag(at, left, "RIFF") || HasTag(at, left, "RF64")) && left >= 12 &&
      HasTag(at + 8, left - 8, "WAVE"))
    return "wav";
  if (HasTag(at, left, "fLaC")) return "flac";
  if (HasTag(at, left, "OggS")) return "ogg";
  if (left >= 8 && HasTag(at + 4, left - 4, "ftyp")) return "mov";
  if (IsMpegAudioFrame(at, left)) return "mp3";
  return nullptr;
}

}  // namespace media
