#pragma once

#include <algorithm>

#include "audio/reverb/dsp/delay_line.h"
#include "audio/reverb/dsp/first_order_filter.h"
#include "audio/reverb/dsp/schroeder_allpass.h"

namespace audio::dsp {

// One half of a figure-eight reverb tank: modulated all-pass, delay, damping
// low-pass and decay, a second all-pass, a second delay and decay. Two halves
// feed each other; output taps are read from inside both.
class TankHalf {
 public:
  struct Layout {
    float modAllpassMs;
    float delay1Ms;
    float allpassMs;
    float delay2Ms;
  };

  // Storage for the layout scaled by at most maxScale (not real-time safe).
  void Allocate(const Layout& layout, double sampleRate, float maxScale, int maxExcursion);
  void SetScale(float scale);
  void SetDiffusion(float modAllpassFeedback, float allpassFeedback);
  void SetDecay(float decay) { decay_ = decay; }
  void SetDamping(double cutoffHz) { damping_.SetLowPass(cutoffHz, sampleRate_); }
  // Seconds one pass through the half takes.
  double LoopSeconds() const;

  // The longest block the half runs stage by stage: its outputs for the
  // block are then already in its last delay, and its first delay is passed
  // in one go.
  int MaxBlockFrames() const { return std::min(delay1_.Length(), delay2_.Length()); }
  // What the half gives at each of the next `frames` frames, whatever it is
  // fed meanwhile; frames <= MaxBlockFrames().
  void NextOutputs(float* out, int frames) const;
  // Feeds x[n] with modulation[n] for each frame, stage by stage over the
  // block; x is left as scratch and so is modulation. Each sample meets the
  // same operations as frame by frame. frames <= MaxBlockFrames().
  void ProcessBlock(float* x, float* modulation, int frames);

  // Output taps: a point inside one of the half's three lines, given in ms at
  // scale 1. Resolving rounds to samples, which is too costly per sample, so
  // the owner resolves its taps whenever the scale or rate changes.
  enum class Line { kDelay1, kAllpass, kDelay2 };
  int ResolveTap(Line line, float ms) const;
  // The longest block over which a tap `samples` deep can be read after it:
  // no push of the block may overwrite what it reads.
  int MaxTapBlockFrames(Line line, int samples) const { return LineOf(line).Length() + 1 - samples; }
  // out[n] += gain * the tap right after the n-th of the last `frames` frames.
  void AddTapBlock(Line line, int samples, float gain, float* out, int frames) const {
    LineOf(line).AddTapBlock(samples, gain, out, frames);
  }

  void Clear();

 private:
  int ToSamples(double ms) const;
  const DelayLine& LineOf(Line line) const {
    switch (line) {
      case Line::kDelay1: return delay1_;
      case Line::kAllpass: return allpass_.Delay();
      case Line::kDelay2: break;
    }
    return delay2_;
  }

  Layout layout_{};
  double sampleRate_ = 44100.0;
  float scale_ = 1.0f;
  SchroederAllpass modAllpass_, allpass_;
  DelayLine delay1_, delay2_;
  FirstOrderFilter damping_;
  float decay_ = 0.5f;
  int allpassLength_ = 1;
};

// One block of two halves that feed each other, exactly as frame by frame:
// half A takes inA[n] plus what half B gave at the frame before (carriedA at
// the block's first frame), half B likewise; the carried values are left for
// the next block. inA and inB are overwritten. frames <= both halves'
// MaxBlockFrames() and <= kMaxFigureEightFrames. The modulation is
// overwritten too.
constexpr int kMaxFigureEightFrames = 64;
void RunFigureEight(TankHalf& a, TankHalf& b, float* inA, float* inB, float* modA, float* modB,
                    float& carriedA, float& carriedB, int frames);

}  // namespace audio::dsp
