/*
 * Turns a cut-off into the coefficients Process runs on, leaving the sample history untouched, so
 * retuning does not clear the filter.
 */
#include "audio/reverb/dsp/first_order_filter.h"

#include <algorithm>
#include <cmath>

namespace audio::dsp {

double FirstOrderFilter::ClampAndWarp(double cutoffHz, double sampleRate) {
  const double nyquist = sampleRate / 2.0;
  cutoff_ = std::clamp(cutoffHz, 0.0, nyquist);
  // The tangent below is never negative, so -1 cannot be mistaken for a real k.
  if (cutoff_ >= nyquist) return -1.0;
  return std::tan(M_PI * cutoff_ / sampleRate);
}

void FirstOrderFilter::SetLowPass(double cutoffHz, double sampleRate) {
  const double k = ClampAndWarp(cutoffHz, sampleRate);
  if (k < 0.0) {  // a low-pass at Nyquist lets everything through
    b0_ = 1.0f;
    b1_ = 0.0f;
    a1_ = 0.0f;
    return;
  }
  // Equal taps give unity gain at DC; a cut-off of rate / 4 gives k = 1, hence 0.5, 0.5 and a1 =
  // 0.
  b0_ = b1_ = static_cast<float>(k / (1.0 + k));
  a1_ = static_cast<float>((1.0 - k) / (1.0 + k));
}

void FirstOrderFilter::SetHighPass(double cutoffHz, double sampleRate) {
  const double k = ClampAndWarp(cutoffHz, sampleRate);
  if (k < 0.0) {  // a high-pass at Nyquist stops everything
    b0_ = b1_ = a1_ = 0.0f;
    return;
  }
  b0_ = static_cast<float>(1.0 / (1.0 + k));
  // Opposite signs make a steady input cancel, leaving only the feedback tail.
  b1_ = -b0_;
  a1_ = static_cast<float>((1.0 - k) / (1.0 + k));
}

// Cutoff() still reports the last clamped value afterwards.
void FirstOrderFilter::SetPassThrough() {
  b0_ = 1.0f;
  b1_ = 0.0f;
  a1_ = 0.0f;
}

}  // namespace audio::dsp
