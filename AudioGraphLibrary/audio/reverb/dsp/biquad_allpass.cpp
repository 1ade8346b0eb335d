/*
 * Computes the normalised coefficients of the all-pass filters, one filter at a time, and packs
 * two of them into vector lanes.
 */
#include "audio/reverb/dsp/biquad_allpass.h"

#include <algorithm>
#include <cmath>

namespace audio::dsp {

void BiquadAllpass::Set(double centreHz, double bandwidthOctaves, double sampleRate) {
  const double nyquist = sampleRate / 2.0;
  // Staying above 0 and below Nyquist keeps sinW0 nonzero for the division in alpha.
  const double f = std::clamp(centreHz, 1.0, nyquist * 0.99);
  const double w0 = 2.0 * M_PI * f / sampleRate;
  const double sinW0 = std::sin(w0);
  const double alpha =
      sinW0 * std::sinh(std::log(2.0) / 2.0 * std::max(bandwidthOctaves, 0.01) * w0 / sinW0);
  const double a0 = 1.0 + alpha;
  b0_ = static_cast<float>((1.0 - alpha) / a0);
  b1_ = static_cast<float>(-2.0 * std::cos(w0) / a0);
}

void BiquadAllpassPair::Set(double firstHz, double secondHz, double bandwidthOctaves,
                            double sampleRate) {
  BiquadAllpass first, second;
  first.Set(firstHz, bandwidthOctaves, sampleRate);
  second.Set(secondHz, bandwidthOctaves, sampleRate);
  // With zero coefficients the spare lanes simply pass their input two frames late.
  b0_ = Lanes{first.b0_, second.b0_, 0.0f, 0.0f};
  b1_ = Lanes{first.b1_, second.b1_, 0.0f, 0.0f};
}

}  // namespace audio::dsp
