#pragma once

#include "audio/reverb/dsp/nrevb_reverb.h"
#include "audio/reverb/plate/damped_comb_reverb.h"

namespace audio::plate {

// The stereo-bank comb/all-pass reverb with the plate's damping low-pass.
class NRevB final : public DampedCombReverb<dsp::NRevBReverb> {};

}  // namespace audio::plate
