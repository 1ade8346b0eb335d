#pragma once

#include "audio/reverb/dsp/first_order_filter.h"
#include "audio/reverb/dsp/lanes.h"

namespace audio::dsp {

// A first-order high-pass followed by a first-order low-pass on each side:
// the band a reverb is fed with. The filters keep their state when the tail
// of the reverb behind them is muted. Both sides step as one vector (lanes 0
// and 1), each lane with the operations of a single FirstOrderFilter.
class StereoBandLimit {
 public:
  void SetLowCut(double hz, double sampleRate) {
    FirstOrderFilter filter;
    filter.SetHighPass(hz, sampleRate);
    highPass_.Set(filter.coefficients());
  }
  void SetHighCut(double hz, double sampleRate) {
    FirstOrderFilter filter;
    filter.SetLowPass(hz, sampleRate);
    lowPass_.Set(filter.coefficients());
  }

  void ProcessFrame(float& l, float& r) {
    const Lanes y = Step(Lanes{l, r, 0.0f, 0.0f});
    l = y[0];
    r = y[1];
  }

  void Mute() {
    highPass_.Mute();
    lowPass_.Mute();
  }

  // The outputs may be the inputs.
  void Process(const float* inL, const float* inR, float* outL, float* outR, int frames) {
    // On a copy, whose state the output stores cannot alias, so it stays in
    // registers across the frames.
    StereoBandLimit local = *this;
    for (int i = 0; i < frames; ++i) {
      const Lanes y = local.Step(Lanes{inL[i], inR[i], 0.0f, 0.0f});
      outL[i] = y[0];
      outR[i] = y[1];
    }
    *this = local;
  }

  // One stereo frame in lanes 0 (left) and 1 (right); the other two lanes
  // step alongside and matter to no one.
  Lanes Step(Lanes x) { return lowPass_.Process(highPass_.Process(x)); }
  // Zeroes the state of lanes 2 and 3, which a caller of Step may have filled.
  void ClearSpareLanes() {
    for (Stage* stage : {&highPass_, &lowPass_}) {
      stage->x1 = Lanes{stage->x1[0], stage->x1[1], 0.0f, 0.0f};
      stage->y1 = Lanes{stage->y1[0], stage->y1[1], 0.0f, 0.0f};
    }
  }

 private:
  struct Stage {
    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
    Lanes x1{}, y1{};
    void Set(const FirstOrderFilter::Coefficients& c) {
      b0 = c.b0;
      b1 = c.b1;
      a1 = c.a1;
    }
    Lanes Process(Lanes x) {
      const Lanes y = b0 * x + b1 * x1 + a1 * y1;
      x1 = x;
      y1 = y;
      return y;
    }
    void Mute() { x1 = y1 = Lanes{}; }
  };

  Stage highPass_, lowPass_;
};

}  // namespace audio::dsp
