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

  float DampingStage(int side, float x) override {
    float& state = this->dampState_[side];
    state = dsp::FlushDenormal(dampLpf_[side].Process(this->damp2_ * state + this->damp2One_ * x));
    return state;
  }

 private:
  float dampFrequency_ = 20000.0f;
  std::array<dsp::FirstOrderFilter, 2> dampLpf_;
};

}  // namespace audio::plate
