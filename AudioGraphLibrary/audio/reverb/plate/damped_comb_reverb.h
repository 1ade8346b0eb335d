#pragma once

#include <algorithm>
#include <array>

#include "audio/reverb/dsp/denormal.h"
#include "audio/reverb/dsp/first_order_filter.h"

namespace audio::plate {

// Adds a first-order damping low-pass to each side's damping stage of a
// comb/all-pass reverb, which darkens the tail more steeply than the stage's
// one-pole smoothing alone.
template <typename Base>
class DampedCombReverb : public Base {
 public:
  DampedCombReverb() { setDampLpf(dampFrequency_); }

  // Clamped to [0, rate / 2].
  void setDampLpf(float hz) {
    dampFrequency_ = std::clamp(hz, 0.0f, static_cast<float>(this->SampleRate() / 2.0));
    for (auto& filter : dampLpf_) filter.SetLowPass(dampFrequency_, this->SampleRate());
  }
  float dampLpf() const { return dampFrequency_; }

  void Mute() override {
    Base::Mute();
    for (auto& filter : dampLpf_) filter.Mute();
  }

 protected:
  void OnSampleRateChanged() override {
    Base::OnSampleRateChanged();
    setDampLpf(dampFrequency_);  // the coefficients follow the new rate
  }

  void DampingBlock(float* left, float* right, int frames) override {
    // Local copies keep the states in registers across the frames.
    float stateL = this->dampState_[0], stateR = this->dampState_[1];
    dsp::FirstOrderFilter lpfL = dampLpf_[0], lpfR = dampLpf_[1];
    const float damp2 = this->damp2_, damp2One = this->damp2One_;
    for (int n = 0; n < frames; ++n) {
      stateL = dsp::FlushDenormal(lpfL.Process(damp2 * stateL + damp2One * left[n]));
      stateR = dsp::FlushDenormal(lpfR.Process(damp2 * stateR + damp2One * right[n]));
      left[n] = stateL;
      right[n] = stateR;
    }
    this->dampState_ = {stateL, stateR};
    dampLpf_ = {lpfL, lpfR};
  }

 private:
  float dampFrequency_ = 20000.0f;
  std::array<dsp::FirstOrderFilter, 2> dampLpf_;
};

}  // namespace audio::plate
