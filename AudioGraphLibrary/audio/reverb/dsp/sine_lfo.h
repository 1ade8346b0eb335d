#pragma once

namespace audio::dsp {

// A sine oscillator run by rotating a unit phasor, which costs two multiplies
// per sample instead of a sin() call; renormalised now and then against drift.
class SineLfo {
 public:
  void SetFrequency(double hz, double sampleRate);
  void SetPhase(double radians);

  float Next() {
    const float s = sin_;
    const float c = cos_;
    sin_ = s * stepCos_ + c * stepSin_;
    cos_ = c * stepCos_ - s * stepSin_;
    if (++sinceNormalise_ >= 4096) Normalise();
    return s;
  }

 private:
  void Normalise();

  float sin_ = 0.0f;
  float cos_ = 1.0f;
  float stepSin_ = 0.0f;
  float stepCos_ = 1.0f;
  int sinceNormalise_ = 0;
};

}  // namespace audio::dsp
