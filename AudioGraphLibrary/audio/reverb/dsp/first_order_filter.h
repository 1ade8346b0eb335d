#pragma once

namespace audio::dsp {

// First-order IIR filter from the bilinear transform: low-pass or high-pass.
class FirstOrderFilter {
 public:
  // Cut-offs are clamped to [0, rate / 2]; the clamped value is kept.
  void SetLowPass(double cutoffHz, double sampleRate);
  void SetHighPass(double cutoffHz, double sampleRate);
  // Passes the signal unchanged (the initial state).
  void SetPassThrough();

  float Process(float x) {
    const float y = b0_ * x + b1_ * x1_ + a1_ * y1_;
    x1_ = x;
    y1_ = y;
    return y;
  }

  void Mute() { x1_ = y1_ = 0.0f; }

  struct Coefficients {
    float b0, b1, a1;
  };
  // For filter banks that run the same filter on many signals side by side.
  Coefficients coefficients() const { return {b0_, b1_, a1_}; }
  double Cutoff() const { return cutoff_; }

 private:
  // Gives k = tan(pi fc / fs) for the clamped cut-off, or a negative value when
  // the cut-off sits at Nyquist, where tan has no finite value.
  double ClampAndWarp(double cutoffHz, double sampleRate);

  float b0_ = 1.0f;
  float b1_ = 0.0f;
  float a1_ = 0.0f;  // feedback coefficient, (1 - k) / (1 + k)
  float x1_ = 0.0f;
  float y1_ = 0.0f;
  double cutoff_ = 0.0;
};

}  // namespace audio::dsp
