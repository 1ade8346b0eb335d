#pragma once

#include "audio/reverb/dsp/nrev_reverb.h"
#include "audio/reverb/plate/damped_comb_reverb.h"

namespace audio::plate {

// The mono-tank comb/all-pass reverb with the plate's damping low-pass.
class NRev final : public DampedCombReverb<dsp::NRevReverb> {};

}  // namespace audio::plate
