#pragma once

#include "audio/reverb/dsp/comb_allpass_reverb.h"

namespace audio::dsp {

// A denser stereo layout: each side has its own bank of nine combs and four
// all-passes, the right bank slightly longer than the left.
class NRevBReverb : public CombAllpassReverb {
 public:
  NRevBReverb()
      : CombAllpassReverb({{29.7f, 37.1f, 41.1f, 43.7f, 50.3f, 56.9f, 61.3f, 67.7f, 73.1f},
                           {12.3f, 7.7f, 4.1f, 1.9f},
                           {1.73f},
                           {1.61f},
                           0.52f}) {}
};

}  // namespace audio::dsp
