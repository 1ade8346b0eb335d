#pragma once

#include <array>

#include "audio/reverb/dsp/delay_line.h"
#include "audio/reverb/dsp/first_order_filter.h"
#include "audio/reverb/dsp/reverb_block.h"
#include "audio/reverb/dsp/schroeder_allpass.h"
#include "audio/reverb/dsp/sine_lfo.h"
#include "audio/reverb/dsp/stereo_pre_delay.h"
#include "audio/reverb/dsp/tank_half.h"
#include "audio/reverb/dsp/tank_taps.h"

namespace audio::dsp {

// Plate reverb after Dattorro's figure-eight tank: the summed input is
// pre-delayed, DC-cut and smeared by four all-passes, then circulates through
// two tank halves whose first all-passes are slowly modulated; each side's
// output is a fixed set of taps from inside both halves.
class PlateTank : public ReverbBlock {
 public:
  static constexpr float kMaxPreDelayMs = StereoPreDelay::kMaxMs;

  PlateTank();

  void SetRt60(float seconds);
  float Rt60() const { return rt60_; }
  void SetPreDelay(float ms);
  // Low-pass inside the tank loop.
  void SetDamp(float hz);
  // Low-pass on the output taps.
  void SetOutputDamp(float hz);
  void SetDcCut(float hz);
  // LFO rate of the first half's modulated all-pass; the second half runs
  // faster by the relative difference.
  void SetSpin(float hz);
  void SetSpinDifference(float relative);

  void Mute() override;
  void Process(const float* inL, const float* inR, float* outL, float* outR, int frames) override;

 protected:
  void OnSampleRateChanged() override;

 private:
  // Frames rendered stage by stage; no longer than the shortest diffuser,
  // so those run as vector code.
  static constexpr int kBlockFrames = kMaxFigureEightFrames;

  void ProcessBlock(const float* inL, const float* inR, float* outL, float* outR, int frames);
  void UpdateDecay();
  void UpdateSpin();

  std::array<TankHalf, 2> halves_;
  TankTaps<7> leftTaps_, rightTaps_;
  std::array<SchroederAllpass, 4> diffusers_;
  DelayLine preDelay_;
  FirstOrderFilter dcCut_, outputDampL_, outputDampR_;
  SineLfo lfoA_, lfoB_;
  float feedbackA_ = 0.0f;  // what half B left for half A on the last sample
  float feedbackB_ = 0.0f;
  float rt60_ = 1.0f;
  float preDelayMs_ = 0.0f;
  float dampHz_ = 8000.0f, outputDampHz_ = 16000.0f, dcCutHz_ = 6.0f;
  float spin_ = 1.0f, spinDifference_ = 0.1f;
  float excursion_ = 1.0f;
  // kBlockFrames, or less where the tank or its taps need shorter blocks.
  int blockFrames_ = kBlockFrames;
  std::array<float, kBlockFrames> input_{};  // the block's diffused input
  std::array<float, kBlockFrames> wetL_{}, wetR_{};  // its damped output
};

}  // namespace audio::dsp
