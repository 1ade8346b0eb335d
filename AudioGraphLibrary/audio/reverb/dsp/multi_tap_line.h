#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "audio/reverb/dsp/lanes.h"

namespace audio::dsp {

// A circular line read at N fixed taps, block by block. Its first kRun samples
// are stored once more past its end, so every tap's run over a block is one
// contiguous stretch whether it wraps or not; all taps then add into each
// frame in one pass, the sum in a register instead of in memory.
template <int N, int kRun>
class MultiTapLine {
 public:
  using Delays = std::array<int, N>;
  using Gains = std::array<float, N>;

  // Sizes the storage (not real-time safe) and clears it; length >= kRun.
  void Allocate(int length) {
    length_ = length < kRun ? kRun : length;
    buffer_.assign(static_cast<size_t>(length_ + kRun), 0.0f);
    index_ = 0;
  }
  int Length() const { return length_; }

  void PushBlock(const float* x, int frames) {
    while (frames > 0) {
      const int run = std::min(frames, length_ - index_);
      std::copy(x, x + run, buffer_.data() + index_);
      // The part within the first kRun samples goes past the end as well.
      if (index_ < kRun) {
        const int mirrored = std::min(run, kRun - index_);
        std::copy(x, x + mirrored, buffer_.data() + length_ + index_);
      }
      x += run;
      frames -= run;
      index_ += run;
      if (index_ >= length_) index_ = 0;
    }
  }

  // out[n] = sum over the taps, in tap order from 0, of gains[i] times what a
  // read `delays[i]` pushes back gave right after the n-th of the last
  // `frames` pushes; frames <= kRun and delays[i] + frames <= Length() + 1.
  void TapsBlock(const Delays& delays, const Gains& gains, float* out, int frames) const {
    // Frame n was pushed at index_ - frames + n; the tap right after it read
    // `delay - 1` further back.
    std::array<const float*, N> runs;
    for (int i = 0; i < N; ++i) {
      int start = index_ - frames + 1 - delays[i];
      while (start < 0) start += length_;
      runs[i] = buffer_.data() + start;
    }
    // Each gain is spread over a vector once, and sixteen frames add up at a
    // time in four sums, so that a tap's gain and run are fetched once for
    // four vectors and the four sums' chains overlap.
    std::array<Lanes, N> spread;
    for (int i = 0; i < N; ++i) spread[i] = Lanes{gains[i], gains[i], gains[i], gains[i]};
    constexpr int kWide = 4 * kLaneCount;
    int n = 0;
    for (; n + kWide <= frames; n += kWide) {
      Lanes sum0{}, sum1{}, sum2{}, sum3{};
      for (int i = 0; i < N; ++i) {
        const float* run = runs[i] + n;
        sum0 = sum0 + spread[i] * LoadLanes(run);
        sum1 = sum1 + spread[i] * LoadLanes(run + kLaneCount);
        sum2 = sum2 + spread[i] * LoadLanes(run + 2 * kLaneCount);
        sum3 = sum3 + spread[i] * LoadLanes(run + 3 * kLaneCount);
      }
      StoreLanes(sum0, out + n);
      StoreLanes(sum1, out + n + kLaneCount);
      StoreLanes(sum2, out + n + 2 * kLaneCount);
      StoreLanes(sum3, out + n + 3 * kLaneCount);
    }
    for (; n + kLaneCount <= frames; n += kLaneCount) {
      Lanes sum{};
      for (int i = 0; i < N; ++i) sum = sum + spread[i] * LoadLanes(runs[i] + n);
      StoreLanes(sum, out + n);
    }
    for (; n < frames; ++n) {
      float sum = 0.0f;
      for (int i = 0; i < N; ++i) sum = sum + gains[i] * runs[i][n];
      out[n] = sum;
    }
  }

  void Clear() {
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    index_ = 0;
  }

 private:
  std::vector<float> buffer_ = std::vector<float>(2 * kRun, 0.0f);
  int length_ = kRun;
  int index_ = 0;
};

}  // namespace audio::dsp
