#pragma once

#include <cstdint>

namespace media {

// The containers encoded audio from the network may come in: WAV, MP3, Ogg,
// FLAC and MP4/M4A (AAC). The container is told from the leading bytes here, so
// FFmpeg never probes its whole demuxer list (playlists, concat scripts, image
// sequences and the like) on bytes someone else wrote.
class AudioContainerAllowList {
 public:
  // Larger input is refused before anything reads it; a fragment of singing is
  // a few seconds, well under this even as uncompressed float.
  static constexpr int64_t kMaxBytes = int64_t{32} << 20;

  // The FFmpeg demuxer for the bytes ("wav", "mp3", "ogg", "flac" or "mov"), or
  // null when they are in no allowed container or exceed kMaxBytes.
  static const char* DemuxerFor(const void* data, int64_t size);
};

}  // namespace media
