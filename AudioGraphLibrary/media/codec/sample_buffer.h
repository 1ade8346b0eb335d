#pragma once

#include <cstdint>

namespace media {

// A grow-only FFmpeg sample buffer (one plane per channel for planar formats)
// that a resampler converts into before the samples go to a FIFO.
class SampleBuffer {
 public:
  SampleBuffer() = default;
  ~SampleBuffer() { Free(); }
  SampleBuffer(const SampleBuffer&) = delete;
  SampleBuffer& operator=(const SampleBuffer&) = delete;

  // Room for `samples` per channel; keeps the buffer when it is big enough.
  bool Reserve(int channels, int samples, int sampleFormat);
  void Free();

  uint8_t** planes() const { return data; }
  int capacity() const { return samplesPerChannel; }

 private:
  uint8_t** data = nullptr;
  int samplesPerChannel = 0;
};

}  // namespace media
