#include "audio/reverb/dsp/schroeder_allpass.h"

#include <algorithm>

namespace audio::dsp {

void SchroederAllpass::Allocate(int capacity, int maxExcursion) {
  excursion_ = std::max(maxExcursion, 0);
  // Two spare samples keep the interpolated read inside the line.
  line_.Allocate(std::max(capacity, 1) + excursion_ + 2);
  SetLength(length_);
}

void SchroederAllpass::SetLength(int length) {
  const int longest = line_.Capacity() - excursion_ - 2;
  length_ = std::clamp(length, excursion_ + 1, std::max(longest, excursion_ + 1));
  // Unmodulated reads take the oldest sample, so the line is exactly as long
  // as the delay; modulated ones need the spare room behind it.
  line_.SetLength(excursion_ > 0 ? length_ + excursion_ + 2 : length_);
}

void SchroederAllpass::ProcessModulatedBlock(float* samples, float* offsets, int frames) {
  if (frames > length_ - excursion_) {
    for (int n = 0; n < frames; ++n) samples[n] = ProcessModulated(samples[n], offsets[n]);
    return;
  }
  // Every read then reaches back before the block, so all are taken first.
  line_.TapFractionalBlock(static_cast<float>(length_), 1.0f, offsets, frames);
  const float g = feedback_;
  line_.ExchangeBlock(frames, [samples, offsets, g](float* __restrict stored, int offset, int run) {
    float* __restrict x = samples + offset;
    const float* __restrict delayed = offsets + offset;
    for (int k = 0; k < run; ++k) {
      const float v = x[k] + g * delayed[k];
      stored[k] = v;
      x[k] = delayed[k] - g * v;
    }
  });
}

void SchroederAllpass::ProcessBlock(float* samples, int frames) {
  if (excursion_ > 0 || frames > length_) {
    for (int n = 0; n < frames; ++n) samples[n] = Process(samples[n]);
    return;
  }
  const float g = feedback_;
  line_.ExchangeBlock(frames, [samples, g](float* __restrict stored, int offset, int run) {
    float* __restrict x = samples + offset;
    for (int k = 0; k < run; ++k) {
      const float delayed = stored[k];
      const float v = x[k] + g * delayed;
      stored[k] = v;
      x[k] = delayed - g * v;
    }
  });
}

}  // namespace audio::dsp
