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

  float Process(float x, float modulation);

  // Taps in samples, scaled from ms by the current scale.
  float TapDelay1(float ms) const { return delay1_.Tap(ToTap(ms, delay1_)); }
  float TapAllpass(float ms) const;
  float TapDelay2(float ms) const { return delay2_.Tap(ToTap(ms, delay2_)); }

  void Clear();

 private:
  int ToSamples(double ms) const;
  int ToTap(float ms, const DelayLine& line) const;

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
