/*
 * Sets up a sine oscillator kept as a unit phasor: phase and step are stored as sine and cosine
 * pairs, and Normalise rescales the phasor.
 */
#include "audio/reverb/dsp/sine_lfo.h"

#include <cmath>

namespace audio::dsp {

void SineLfo::SetFrequency(double hz, double sampleRate) {
  const double step = sampleRate > 0.0 ? 2.0 * M_PI * hz / sampleRate : 0.0;
  stepSin_ = static_cast<float>(std::sin(step));
  stepCos_ = static_cast<float>(std::cos(step));
}

void SineLfo::SetPhase(double radians) {
  sin_ = static_cast<float>(std::sin(radians));
  cos_ = static_cast<float>(std::cos(radians));
}

void SineLfo::Normalise() {
  sinceNormalise_ = 0;
  const float norm = std::sqrt(sin_ * sin_ + cos_ * cos_);
  if (norm > 0.0f) {
    sin_ /= norm;
    cos_ /= norm;
  } else {
    // A phasor of length zero has no direction left to rescale, so it restarts at phase 0.
    sin_ = 0.0f;
    cos_ = 1.0f;
  }
}

}  // namespace audio::dsp
