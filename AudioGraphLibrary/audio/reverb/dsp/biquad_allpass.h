#pragma once

#include "audio/reverb/dsp/lanes.h"

namespace audio::dsp {

// Second-order all-pass: flat magnitude, a phase turn of 2 pi centred on its
// frequency; used to decorrelate the two sides of the early reflections.
class BiquadAllpass {
 public:
  // bandwidthOctaves sets how wide the phase turn is spread around the centre.
  void Set(double centreHz, double bandwidthOctaves, double sampleRate);

  float Process(float x) {
    const float y = b0_ * x + b1_ * x1_ + x2_ - b1_ * y1_ - b0_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

  void Mute() { x1_ = x2_ = y1_ = y2_ = 0.0f; }

 private:
  friend class BiquadAllpassPair;
  // An all-pass has b2 = 1 and a1 = b1, a2 = b0 after normalisation.
  float b0_ = 0.0f;
  float b1_ = 0.0f;
  float x1_ = 0.0f, x2_ = 0.0f, y1_ = 0.0f, y2_ = 0.0f;
};

// Two BiquadAllpass filters of their own centres stepping as one vector:
// lanes 0 and 1, each with the operations of a single filter.
class BiquadAllpassPair {
 public:
  void Set(double firstHz, double secondHz, double bandwidthOctaves, double sampleRate);

  Lanes Process(Lanes x) {
    // The last output comes in last: the recurrence from one frame to the
    // next is then one multiply and one subtraction long.
    const Lanes y = ((b0_ * x + b1_ * x1_ + x2_) - b0_ * y2_) - b1_ * y1_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

  void Mute() { x1_ = x2_ = y1_ = y2_ = Lanes{}; }
  // Zeroes the state of lanes 2 and 3, which a caller may have filled.
  void ClearSpareLanes() {
    for (Lanes* state : {&x1_, &x2_, &y1_, &y2_}) *state = Lanes{(*state)[0], (*state)[1], 0.0f, 0.0f};
  }

 private:
  Lanes b0_{}, b1_{};
  Lanes x1_{}, x2_{}, y1_{}, y2_{};
};

}  // namespace audio::dsp
