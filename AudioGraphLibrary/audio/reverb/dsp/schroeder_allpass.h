#pragma once

#include <array>
#include <cstddef>

#include "audio/reverb/dsp/delay_line.h"
#include "audio/reverb/dsp/lanes.h"

namespace audio::dsp {

// Schroeder's all-pass section: a delay with feedforward and feedback gain g.
// The optional modulation reads the delay at a moving fractional position,
// which breaks up the metallic ringing of a static tank.
class SchroederAllpass {
 public:
  // Storage for `capacity` samples plus `maxExcursion` of modulation.
  void Allocate(int capacity, int maxExcursion = 0);
  void SetLength(int length);
  void SetFeedback(float g) { feedback_ = g; }
  float Feedback() const { return feedback_; }

  float Process(float x) {
    const float delayed = line_.Oldest();
    const float v = x + feedback_ * delayed;
    line_.Push(v);
    return delayed - feedback_ * v;
  }

  // `offset` in samples, within ±maxExcursion.
  float ProcessModulated(float x, float offset) {
    const float delayed = line_.TapFractional(static_cast<float>(length_) + offset);
    const float v = x + feedback_ * delayed;
    line_.Push(v);
    return delayed - feedback_ * v;
  }

  // ProcessModulated over a block in place, offsets[n] the offset of frame
  // n; offsets is left as scratch.
  void ProcessModulatedBlock(float* samples, float* offsets, int frames);

  // Process over a block in place; as fast as vector code allows when the
  // block is no longer than the delay.
  void ProcessBlock(float* samples, int frames);

  // ProcessBlock through the sections in series, the first first. Where none
  // is modulated and the block is no longer than any delay, a frame goes
  // through all of them (four at a time) before the next, so the samples
  // between them stay in registers.
  template <size_t K>
  static void ProcessSeries(std::array<SchroederAllpass, K>& sections, float* samples, int frames) {
    std::array<DelayLine*, K> lines;
    std::array<float, K> g;
    for (size_t j = 0; j < K; ++j) {
      if (sections[j].excursion_ > 0 || frames > sections[j].length_) {
        for (SchroederAllpass& section : sections) section.ProcessBlock(samples, frames);
        return;
      }
      lines[j] = &sections[j].line_;
      g[j] = sections[j].feedback_;
    }
    // As ProcessBlock does per section: every frame's delayed sample was
    // stored before the block, so a frame may pass all sections at once.
    DelayLine::ExchangeTogether(lines, frames, [&](const std::array<float*, K>& stored, int offset, int run) {
      float* x = samples + offset;
      int k = 0;
      for (; k + kLaneCount <= run; k += kLaneCount) {
        Lanes value = LoadLanes(x + k);
        for (size_t j = 0; j < K; ++j) {
          const Lanes delayed = LoadLanes(stored[j] + k);
          const Lanes v = value + g[j] * delayed;
          StoreLanes(v, stored[j] + k);
          value = delayed - g[j] * v;
        }
        StoreLanes(value, x + k);
      }
      for (; k < run; ++k) {
        float value = x[k];
        for (size_t j = 0; j < K; ++j) {
          const float delayed = stored[j][k];
          const float v = value + g[j] * delayed;
          stored[j][k] = v;
          value = delayed - g[j] * v;
        }
        x[k] = value;
      }
    });
  }

  // The line behind the all-pass, for taps read from inside it.
  const DelayLine& Delay() const { return line_; }
  void Clear() { line_.Clear(); }

 private:
  DelayLine line_;
  float feedback_ = 0.5f;
  int length_ = 1;
  int excursion_ = 0;
};

}  // namespace audio::dsp
