#pragma once

#include "audio/reverb/dsp/first_order_filter.h"

namespace audio::dsp {

// A first-order high-pass followed by a first-order low-pass on each side:
// the band a reverb is fed with. The filters keep their state when the tail
// of the reverb behind them is muted.
class StereoBandLimit {
 public:
  void SetLowCut(double hz, double sampleRate) {
    highPassL_.SetHighPass(hz, sampleRate);
    highPassR_.SetHighPass(hz, sampleRate);
  }
  void SetHighCut(double hz, double sampleRate) {
    lowPassL_.SetLowPass(hz, sampleRate);
    lowPassR_.SetLowPass(hz, sampleRate);
  }

  void ProcessFrame(float& l, float& r) {
    l = lowPassL_.Process(highPassL_.Process(l));
    r = lowPassR_.Process(highPassR_.Process(r));
  }

  void Mute() {
    for (FirstOrderFilter* filter : {&highPassL_, &highPassR_, &lowPassL_, &lowPassR_}) filter->Mute();
  }

  void Process(const float* inL, const float* inR, float* outL, float* outR, int frames) {
    for (int i = 0; i < frames; ++i) {
      float l = inL[i];
      float r = inR[i];
      ProcessFrame(l, r);
      outL[i] = l;
      outR[i] = r;
    }
  }

 private:
  FirstOrderFilter highPassL_, highPassR_, lowPassL_, lowPassR_;
};

}  // namespace audio::dsp
