#pragma once

#include <vector>

namespace audio::dsp {

// A circular delay line whose storage is fixed by Allocate; changing the
// length later never allocates, so lengths may change on the audio thread.
class DelayLine {
 public:
  // Sizes the storage (not real-time safe) and clears it.
  void Allocate(int capacity);
  // Clamps to [1, capacity].
  void SetLength(int length);
  int Length() const { return length_; }
  int Capacity() const { return static_cast<int>(buffer_.size()); }

  // The sample pushed `Length()` pushes ago, which the next Push replaces.
  float Oldest() const { return buffer_[index_]; }

  // Stores x and gives the sample it replaces (x delayed by Length()).
  float Push(float x) {
    const float out = buffer_[index_];
    buffer_[index_] = x;
    if (++index_ >= length_) index_ = 0;
    return out;
  }

  // The sample pushed `delay` pushes ago, 1 <= delay <= Length().
  float Tap(int delay) const {
    int pos = index_ - delay;
    if (pos < 0) pos += length_;
    return buffer_[pos];
  }

  // Linear interpolation between whole taps, 1 <= delay <= Length() - 1.
  float TapFractional(float delay) const;

  void Clear();

 private:
  std::vector<float> buffer_ = std::vector<float>(1, 0.0f);
  int length_ = 1;
  int index_ = 0;
};

}  // namespace audio::dsp
