#pragma once

#include <cmath>

namespace audio::dsp {

// Recirculating states decay towards zero forever; a denormal there costs far
// more CPU than the sound it carries, so feedback paths drop such values.
inline float FlushDenormal(float value) {
  return std::fabs(value) < 1.0e-20f ? 0.0f : value;
}

}  // namespace audio::dsp
