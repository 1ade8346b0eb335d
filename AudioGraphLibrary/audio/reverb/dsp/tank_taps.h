#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "audio/reverb/dsp/tank_half.h"

namespace audio::dsp {

// One output tap of a figure-eight tank: which half, where in it, how loud.
struct TankTap {
  int half;
  TankHalf::Line line;
  float ms;
  float gain;
};

// A side's output taps with their positions kept in samples; Resolve after
// every change of the halves' scale or rate.
template <size_t N>
class TankTaps {
 public:
  explicit constexpr TankTaps(const std::array<TankTap, N>& taps) : taps_(taps) {}

  void Resolve(const std::array<TankHalf, 2>& halves) {
    for (size_t i = 0; i < N; ++i)
      samples_[i] = halves[taps_[i].half].ResolveTap(taps_[i].line, taps_[i].ms);
  }

  // The longest block after which every tap can still be read.
  int MaxBlockFrames(const std::array<TankHalf, 2>& halves) const {
    int frames = halves[taps_[0].half].MaxTapBlockFrames(taps_[0].line, samples_[0]);
    for (size_t i = 1; i < N; ++i)
      frames = std::min(frames, halves[taps_[i].half].MaxTapBlockFrames(taps_[i].line, samples_[i]));
    return frames;
  }

  // out[n] = the taps' sum right after the n-th of the last `frames` frames,
  // each at its gain, added up in the order given; frames <= MaxBlockFrames.
  void SumBlock(const std::array<TankHalf, 2>& halves, float* out, int frames) const {
    std::fill(out, out + frames, 0.0f);
    for (size_t i = 0; i < N; ++i)
      halves[taps_[i].half].AddTapBlock(taps_[i].line, samples_[i], taps_[i].gain, out, frames);
  }

 private:
  std::array<TankTap, N> taps_;
  std::array<int, N> samples_{};
};

}  // namespace audio::dsp
