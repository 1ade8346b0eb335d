#pragma once

#include <algorithm>
#include <cmath>

#include "audio/reverb/dsp/delay_line.h"

namespace audio::dsp {

// The gap between the dry sound and a reverb's onset, per side; storage for
// the longest gap is taken once per rate, so changing the gap never allocates.
class StereoPreDelay {
 public:
  static constexpr float kMaxMs = 200.0f;

  // Not real-time safe. Keeps the gap in ms across the rate change.
  void Allocate(double sampleRate) {
    sampleRate_ = sampleRate;
    const int capacity = Samples(kMaxMs) + 2;
    left_.Allocate(capacity);
    right_.Allocate(capacity);
    SetDelayMs(ms_);
  }
  // Clamped to [0, kMaxMs]; a gap of 0 still costs one sample.
  void SetDelayMs(float ms) {
    ms_ = std::clamp(ms, 0.0f, kMaxMs);
    left_.SetLength(std::max(Samples(ms_), 1));
    right_.SetLength(std::max(Samples(ms_), 1));
  }
  float DelayMs() const { return ms_; }

  // The left side alone over a block, in place.
  void DelayLeft(float* left, int frames) { left_.DelayBlock(left, frames); }
  // Both sides over a block, in place.
  void DelayBlock(float* left, float* right, int frames) {
    left_.DelayBlock(left, frames);
    right_.DelayBlock(right, frames);
  }
  void Clear() {
    left_.Clear();
    right_.Clear();
  }

 private:
  int Samples(float ms) const { return static_cast<int>(std::lround(ms * sampleRate_ / 1000.0)); }

  DelayLine left_, right_;
  double sampleRate_ = 44100.0;
  float ms_ = 0.0f;
};

}  // namespace audio::dsp
