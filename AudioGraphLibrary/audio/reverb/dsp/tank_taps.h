#pragma once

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

  // The taps' sum, each at its gain, added up in the order given.
  float Sum(const std::array<TankHalf, 2>& halves) const {
    float sum = 0.0f;
    for (size_t i = 0; i < N; ++i)
      sum += taps_[i].gain * halves[taps_[i].half].Tap(taps_[i].line, samples_[i]);
    return sum;
  }

 private:
  std::array<TankTap, N> taps_;
  std::array<int, N> samples_{};
};

}  // namespace audio::dsp
