#pragma once

#include "audio/reverb/dsp/comb_allpass_reverb.h"

namespace audio::dsp {

// The classic mono-tank layout: six combs and three all-passes shared by both
// sides, split into two sides only by their last all-passes.
class NRevReverb : public CombAllpassReverb {
 public:
  NRevReverb()
      : CombAllpassReverb({{57.3f, 64.0f, 74.7f, 82.1f, 90.0f, 96.0f},
                           {13.9f, 4.5f, 1.5f},
                           {2.36f, 1.56f},
                           {2.12f, 1.44f},
                           0.0f}) {}
};

}  // namespace audio::dsp
