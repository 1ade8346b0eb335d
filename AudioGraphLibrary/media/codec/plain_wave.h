#pragma once

#include <cstdint>

namespace media {

// A RIFF/WAVE file of plain PCM (16, 24 or 32-bit integer, or 32-bit float)
// read from its header alone: the synthesis service's replies are such files,
// and opening them through FFmpeg's demuxer cost most of their decode. Anything
// else (compressed or extensible formats, a data chunk that is not the last,
// odd sizes) is declined, with the reason, and left to FFmpeg.
class PlainWave {
 public:
  // Null when the bytes are plain PCM WAV, else why not. The bytes must stay
  // valid while the result is used.
  const char* Parse(const void* bytes, int64_t size);

  int channels() const { return channelCount; }
  int sampleRate() const { return rate; }
  int64_t frames() const { return frameCount; }

  // Interleaved float of frames [first, first + count / channels), as
  // FFmpeg's decoder and converter give them; samples past the end are zero.
  void Convert(int64_t first, float* out, int64_t count) const;

 private:
  const uint8_t* samples = nullptr;
  int channelCount = 0;
  int rate = 0;
  int bytesPerSample = 0;
  bool isFloat = false;
  int64_t frameCount = 0;
};

}  // namespace media
