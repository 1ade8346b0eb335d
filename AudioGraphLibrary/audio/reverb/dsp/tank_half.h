#pragma once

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

  float Process(float x, float modulation) { return Process(x, modulation, damping_); }
  // Process with the damping filter's state held by the caller: a loop over
  // frames keeps it in a local copy, in registers rather than in memory that
  // the delay lines' stores might alias, and hands it back afterwards.
  float Process(float x, float modulation, FirstOrderFilter& damping);
  const FirstOrderFilter& Damping() const { return damping_; }
  void SetDampingState(const FirstOrderFilter& damping) { damping_ = damping; }

  // Output taps: a point inside one of the half's three lines, given in ms at
  // scale 1. Resolving rounds to samples, which is too costly per sample, so
  // the owner resolves its taps whenever the scale or rate changes.
  enum class Line { kDelay1, kAllpass, kDelay2 };
  int ResolveTap(Line line, float ms) const;
  float Tap(Line line, int samples) const {
    switch (line) {
      case Line::kDelay1: return delay1_.Tap(samples);
      case Line::kAllpass: return allpass_.Tap(samples);
      case Line::kDelay2: break;
    }
    return delay2_.Tap(samples);
  }

  void Clear();

 private:
  int ToSamples(double ms) const;

  Layout layout_{};
  double sampleRate_ = 44100.0;
  float scale_ = 1.0f;
  SchroederAllpass modAllpass_, allpass_;
  DelayLine delay1_, delay2_;
  FirstOrderFilter damping_;
  float decay_ = 0.5f;
  int allpassLength_ = 1;
};

}  // namespace audio::dsp
