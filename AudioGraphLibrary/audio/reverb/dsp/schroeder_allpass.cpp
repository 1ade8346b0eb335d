#include "audio/reverb/dsp/schroeder_allpass.h"

#include <algorithm>

namespace audio::dsp {

void SchroederAllpass::Allocate(int capacity, int maxExcursion) {
  excursion_ = std::max(maxExcursion, 0);
  // Two spare samples keep the interpolated read inside the line.
  line_.Allocate(std::max(capacity, 1) + excursion_ + 2);
  SetLength(length_);
}

void SchroederAllpass::SetLength(int length) {
  const int longest = line_.Capacity() - excursion_ - 2;
  length_ = std::clamp(length, excursion_ + 1, std::max(longest, excursion_ + 1));
  // Unmodulated reads take the oldest sample, so the line is exactly as long
  // as the delay; modulated ones need the spare room behind it.
  line_.SetLength(excursion_ > 0 ? length_ + excursion_ + 2 : length_);
}

}  // namespace audio::dsp
