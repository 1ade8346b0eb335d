#pragma once

#include <array>
#include <cmath>


namespace audio::dsp {

// N sine oscillators run by rotating unit phasors, which costs a few multiplies
// per sample instead of a sin() call; renormalised now and then against drift.
// Stepped together and laid out side by side, so that a step of all of them
// compiles to a handful of vector instructions.
template <int N>
class SineLfoBank {
 public:
  using Values = std::array<float, N>;

  SineLfoBank() {
    cos_.fill(1.0f);
    stepCos_.fill(1.0f);
  }

  void SetFrequency(int i, double hz, double sampleRate) {
    const double step = sampleRate > 0.0 ? 2.0 * M_PI * hz / sampleRate : 0.0;
    stepSin_[i] = static_cast<float>(std::sin(step));
    stepCos_[i] = static_cast<float>(std::cos(step));
  }
  void SetPhase(int i, double radians) {
    sin_[i] = static_cast<float>(std::sin(radians));
    cos_[i] = static_cast<float>(std::cos(radians));
  }

  // Every oscillator's value, then one step of each.
  void Next(Values& out) {
    for (int i = 0; i < N; ++i) {
      const float s = sin_[i];
      const float c = cos_[i];
      out[i] = s;
      sin_[i] = s * stepCos_[i] + c * stepSin_[i];
      cos_[i] = c * stepCos_[i] - s * stepSin_[i];
    }
    if (++sinceNormalise_ >= 4096) Normalise();
  }

 private:
  void Normalise() {
    sinceNormalise_ = 0;
    for (int i = 0; i < N; ++i) {
      const float norm = std::sqrt(sin_[i] * sin_[i] + cos_[i] * cos_[i]);
      if (norm > 0.0f) {
        sin_[i] /= norm;
        cos_[i] /= norm;
      } else {
        sin_[i] = 0.0f;
        cos_[i] = 1.0f;
      }
    }
  }

  Values sin_{}, cos_{}, stepSin_{}, stepCos_{};
  int sinceNormalise_ = 0;
};

// One such oscillator.
class SineLfo {
 public:
  void SetFrequency(double hz, double sampleRate) { bank_.SetFrequency(0, hz, sampleRate); }
  void SetPhase(double radians) { bank_.SetPhase(0, radians); }
  float Next() {
    SineLfoBank<1>::Values value;
    bank_.Next(value);
    return value[0];
  }

 private:
  SineLfoBank<1> bank_;
};

}  // namespace audio::dsp
