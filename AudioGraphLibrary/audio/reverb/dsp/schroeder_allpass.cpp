#include "audio/reverb/dsp/schroeder_allpass.h"

#include <algorithm>

#include "audio/reverb/dsp/lanes.h"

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

void SchroederAllpass::ProcessSeries(SchroederAllpass* sections, int count, float* samples,
                                     int frames) {
  // Four sections at a time: their lines and gains then stay in registers.
  constexpr int kGroup = 4;
  for (int first = 0; first < count; first += kGroup) {
    SchroederAllpass* group = sections + first;
    const int size = std::min(kGroup, count - first);
    bool together = true;
    for (int j = 0; j < size; ++j)
      together = together && group[j].excursion_ == 0 && frames <= group[j].length_;
    if (!together) {
      for (int j = 0; j < size; ++j) group[j].ProcessBlock(samples, frames);
      continue;
    }
    // As ProcessBlock does per section: every frame's delayed sample was
    // stored before the block, so a frame may pass all sections at once.
    float g[kGroup];
    for (int j = 0; j < size; ++j) g[j] = group[j].feedback_;
    for (int offset = 0; offset < frames;) {
      int run = frames - offset;
      float* stored[kGroup];
      for (int j = 0; j < size; ++j) {
        run = std::min(run, group[j].line_.PushesBeforeWrap());
        stored[j] = group[j].line_.WritePointer();
      }
      float* x = samples + offset;
      int k = 0;
      for (; k + kLaneCount <= run; k += kLaneCount) {
        Lanes value = LoadLanes(x + k);
        for (int j = 0; j < size; ++j) {
          const Lanes delayed = LoadLanes(stored[j] + k);
          const Lanes v = value + g[j] * delayed;
          StoreLanes(v, stored[j] + k);
          value = delayed - g[j] * v;
        }
        StoreLanes(value, x + k);
      }
      for (; k < run; ++k) {
        float value = x[k];
        for (int j = 0; j < size; ++j) {
          const float delayed = stored[j][k];
          const float v = value + g[j] * delayed;
          stored[j][k] = v;
          value = delayed - g[j] * v;
        }
        x[k] = value;
      }
      for (int j = 0; j < size; ++j) group[j].line_.Advance(run);
      offset += run;
    }
  }
}

}  // namespace audio::dsp
