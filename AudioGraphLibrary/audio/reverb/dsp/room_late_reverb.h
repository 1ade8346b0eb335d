#pragma once

#include <array>

#include "audio/reverb/dsp/delay_line.h"
#include "audio/reverb/dsp/first_order_filter.h"
#include "audio/reverb/dsp/reverb_block.h"
#include "audio/reverb/dsp/schroeder_allpass.h"
#include "audio/reverb/dsp/stereo_pre_delay.h"
#include "audio/reverb/dsp/sine_lfo.h"
#include "audio/reverb/dsp/tank_half.h"
#include "audio/reverb/dsp/tank_taps.h"

namespace audio::dsp {

// Late reverb of a room: each side is diffused on its own and enters its own
// half of a figure-eight tank sized by the room factor; two LFO pairs (spin
// and wander) move the tank's all-passes, a bass boost lifts the band below
// its frequency on the way in, and the taps leave through output diffusers and
// a damping low-pass.
class RoomLateReverb : public ReverbBlock {
 public:
  static constexpr float kMaxSize = 4.0f;

  RoomLateReverb();

  // Clamped to [0.1, kMaxSize].
  void SetRSFactor(float size);
  float RSFactor() const { return size_; }
  void SetPreDelay(float ms);
  void SetRt60(float seconds);
  float Rt60() const { return rt60_; }
  void SetInputDiffusion(float g);
  void SetOutputDiffusion(float g);
  void SetSpin(float hz);
  void SetSpin2(float hz);
  void SetWander(float wander);
  void SetWander2(float wander);
  // Tank damping and output damping low-passes.
  void SetDamp(float hz);
  void SetOutputDamp(float hz);
  // The bass-boost band: below this frequency the input is lifted.
  void SetDamp2(float hz);
  void SetBassBoost(float amount);
  float BassBoost() const { return bassBoost_; }

  void Mute() override;
  void Process(const float* inL, const float* inR, float* outL, float* outR, int frames) override;

 protected:
  void OnSampleRateChanged() override;

 private:
  // Frames rendered stage by stage; no longer than the shortest diffuser, so
  // those run as vector code.
  static constexpr int kBlockFrames = kMaxFigureEightFrames;

  void UpdateDecay();
  void UpdateLengths();
  void ProcessBlock(const float* inL, const float* inR, float* outL, float* outR, int frames);

  std::array<TankHalf, 2> halves_;
  TankTaps<4> leftTaps_, rightTaps_;
  std::array<SchroederAllpass, 3> diffuserL_, diffuserR_;
  std::array<SchroederAllpass, 2> outDiffuserL_, outDiffuserR_;
  StereoPreDelay preDelay_;
  FirstOrderFilter bassBandL_, bassBandR_, outputDampL_, outputDampR_;
  SineLfo lfo1_, lfo2_;
  float feedbackA_ = 0.0f, feedbackB_ = 0.0f;
  float size_ = 1.0f;
  float rt60_ = 1.0f;
  float inputDiffusion_ = 0.7f, outputDiffusion_ = 0.7f;
  float spin_ = 1.0f, spin2_ = 1.0f, wander_ = 0.2f, wander2_ = 0.2f;
  float dampHz_ = 6000.0f, outputDampHz_ = 6000.0f, damp2Hz_ = 400.0f;
  float bassBoost_ = 0.0f;
  // kBlockFrames, or less where the tank or its taps need shorter blocks at
  // small sizes.
  int blockFrames_ = kBlockFrames;
  // Scratch of one block: the two sides diffused on their way in (then
  // overwritten by the tank), and the wet output.
  std::array<float, kBlockFrames> sideL_{}, sideR_{}, wetL_{}, wetR_{};
};

}  // namespace audio::dsp
