#pragma once

#include <string>

struct AVFormatContext;

namespace media {

// FFmpeg's WAV muxer puts the name of the program that wrote the file (a
// LIST/INFO chunk) in front of the samples. The tag writer replaces that chunk
// by one at the end of the file, and moving it there moves every sample byte
// of a long export through small buffers. Written at the end in the first
// place, the chunk makes tagging an append; the tagged file is the same.
class TrailingWavSoftwareName {
 public:
  // Between avformat_init_output and avformat_write_header: takes the name out
  // of what a WAV muxer writes first. Other formats keep it.
  void HoldBack(AVFormatContext* output);
  // After av_write_trailer, the output still open: the held-back name as a
  // LIST/INFO chunk at the end, and the RIFF size to match. True when written
  // or when nothing was held back.
  bool Append(AVFormatContext* output) const;

 private:
  std::string name;
};

}  // namespace media
