#pragma once

#include <array>
#include <vector>

#include "audio/reverb/dsp/delay_line.h"
#include "audio/reverb/dsp/first_order_filter.h"
#include "audio/reverb/dsp/reverb_block.h"
#include "audio/reverb/dsp/schroeder_allpass.h"
#include "audio/reverb/dsp/stereo_pre_delay.h"

namespace audio::dsp {

// The delay layout of a comb/all-pass reverb, in ms at any rate.
struct CombAllpassLayout {
  std::vector<float> combMs;          // parallel damped combs
  std::vector<float> allpassMs;       // series all-passes after the combs
  std::vector<float> sideAllpassMsL;  // per-side all-passes after the damping stage
  std::vector<float> sideAllpassMsR;
  float stereoSpreadMs;  // extra length of the right comb bank; 0 means one mono bank
};

// Schroeder/Moorer reverb: parallel feedback combs with a low-pass in their
// loops, series all-passes, a damping low-pass stage and per-side all-passes
// that give the two outputs their own colour.
class CombAllpassReverb : public ReverbBlock {
 public:

  explicit CombAllpassReverb(CombAllpassLayout layout);

  void SetRt60(float seconds);
  float Rt60() const { return rt60_; }
  void SetPreDelay(float ms);
  // Low-pass inside the comb loops, 0 (none) .. 0.95.
  void SetDamp(float damp);
  // The damping stage: lpf <- damp2 * lpf + (1 - damp2) * x.
  void SetDamp2(float damp2);

  void Mute() override;
  void Process(const float* inL, const float* inR, float* outL, float* outR, int frames) override;

 protected:
  void OnSampleRateChanged() override;

  // The damping stage over a block of both sides, in place; a variant may
  // filter the state further.
  virtual void DampingBlock(float* left, float* right, int frames) {
    float stateL = dampState_[0], stateR = dampState_[1];
    for (int n = 0; n < frames; ++n) {
      stateL = damp2_ * stateL + damp2One_ * left[n];
      stateR = damp2_ * stateR + damp2One_ * right[n];
      left[n] = stateL;
      right[n] = stateR;
    }
    dampState_ = {stateL, stateR};
  }

  float damp2_ = 0.2f;
  float damp2One_ = 0.8f;
  std::array<float, 2> dampState_{};

 private:
  // Frames whose all-pass chains run together; no longer than the shortest
  // all-pass, so those run as vector code.
  static constexpr int kBlockFrames = 64;

  struct Comb {
    DelayLine line;
    float feedback = 0.0f;
    float filter = 0.0f;
  };

  // Both banks over a block: the left combs fed inL, the right ones inR,
  // each bank's delayed samples summed into sumL and sumR.
  void RunCombs(const float* inL, const float* inR, float* sumL, float* sumR, int frames);
  void ProcessBlock(const float* inL, const float* inR, float* outL, float* outR, int frames);
  void UpdateFeedback();

  CombAllpassLayout layout_;
  std::vector<Comb> combsL_, combsR_;
  std::vector<SchroederAllpass> allpassL_, allpassR_, sideAllpassL_, sideAllpassR_;
  StereoPreDelay preDelay_;
  FirstOrderFilter inputDcCutL_, inputDcCutR_, outputDcCutL_, outputDcCutR_;
  float rt60_ = 1.0f;
  float damp_ = 0.3f;
  float combScale_ = 0.25f;
  std::array<float, kBlockFrames> left_{}, right_{};  // the block's two sides
  // The combs of both banks side by side, for their filters to step as
  // vectors: per comb a row over the block, per frame every comb's value.
  static constexpr size_t kMaxCombs = 20;
  std::array<std::array<float, kBlockFrames>, kMaxCombs> combRows_{}, filteredRows_{};
  std::array<std::array<float, kMaxCombs>, kBlockFrames> combFrames_{};
};

}  // namespace audio::dsp
