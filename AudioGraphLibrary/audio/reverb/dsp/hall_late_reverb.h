#pragma once

#include <array>

#include "audio/reverb/dsp/delay_line.h"
#include "audio/reverb/dsp/first_order_filter.h"
#include "audio/reverb/dsp/reverb_block.h"
#include "audio/reverb/dsp/stereo_band_limit.h"
#include "audio/reverb/dsp/schroeder_allpass.h"
#include "audio/reverb/dsp/stereo_pre_delay.h"
#include "audio/reverb/dsp/sine_lfo.h"

namespace audio::dsp {

// Late reverb of a hall: an eight-line feedback delay network mixed by a
// Hadamard matrix, with input diffusion, an all-pass inside every line, slowly
// modulated line lengths and a decay time set separately for three bands.
class HallLateReverb : public ReverbBlock {
 public:
  static constexpr int kLines = 8;
  static constexpr float kMaxSize = 1.0f;

  HallLateReverb();

  // Scales every delay; clamped to [0.05, kMaxSize].
  void SetRSFactor(float size);
  float RSFactor() const { return size_; }
  void SetPreDelay(float ms);
  void SetInputDiffusion(float g);
  void SetApFeedback(float g);
  void SetXoverLow(float hz);
  void SetXoverHigh(float hz);
  void SetRt60(float seconds);
  float Rt60() const { return rt60_; }
  void SetRt60FactorLow(float factor);
  void SetRt60FactorHigh(float factor);
  // Modulation: spin is the LFO rate in Hz, wander its depth; the two factors
  // scale rate and depth.
  void SetSpin(float hz);
  void SetWander(float wander);
  void SetSpinFactor(float factor);
  float SpinFactor() const { return spinFactor_; }
  void SetLfoFactor(float factor);
  float LfoFactor() const { return lfoFactor_; }
  void SetOutputLpf(float hz);
  void SetOutputHpf(float hz);

  void Mute() override;
  void Process(const float* inL, const float* inR, float* outL, float* outR, int frames) override;

 protected:
  void OnSampleRateChanged() override;

 private:
  struct Line {
    DelayLine delay;
    SchroederAllpass allpass;
    FirstOrderFilter lowSplit, highSplit;
    SineLfo lfo;
    float nominal = 1.0f;  // delay length in samples before modulation
    float gainLow = 0.0f, gainMid = 0.0f, gainHighRatio = 1.0f;
    float state = 0.0f;    // the line's output fed back through the matrix
  };

  void UpdateLengths();
  void UpdateDecay();
  void UpdateModulation();
  float ModulationDepth() const;

  std::array<Line, kLines> lines_;
  StereoPreDelay preDelay_;
  std::array<SchroederAllpass, 4> diffuserL_, diffuserR_;
  StereoBandLimit output_;
  float size_ = 0.5f;
  float inputDiffusion_ = 0.6f;
  float apFeedback_ = 0.6f;
  float xoverLow_ = 500.0f, xoverHigh_ = 5000.0f;
  float rt60_ = 2.0f, rt60FactorLow_ = 1.0f, rt60FactorHigh_ = 0.5f;
  float spin_ = 2.0f, wander_ = 15.0f, spinFactor_ = 0.1f, lfoFactor_ = 0.1f;
  float lpfHz_ = 20000.0f, hpfHz_ = 4.0f;
};

}  // namespace audio::dsp
