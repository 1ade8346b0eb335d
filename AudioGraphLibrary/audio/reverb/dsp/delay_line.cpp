#include "audio/reverb/dsp/delay_line.h"

#include <algorithm>
#include <cmath>

namespace audio::dsp {

void DelayLine::Allocate(int capacity) {
  buffer_.assign(static_cast<size_t>(std::max(capacity, 1)), 0.0f);
  length_ = std::min(std::max(length_, 1), Capacity());
  index_ = 0;
}

void DelayLine::SetLength(int length) {
  length_ = std::clamp(length, 1, Capacity());
  if (index_ >= length_) index_ = 0;
}

float DelayLine::TapFractional(float delay) const {
  const float clamped = std::clamp(delay, 1.0f, static_cast<float>(std::max(length_ - 1, 1)));
  const int whole = static_cast<int>(clamped);
  const float fraction = clamped - static_cast<float>(whole);
  const float a = Tap(whole);
  const float b = Tap(std::min(whole + 1, length_));
  return a + fraction * (b - a);
}

void DelayLine::Clear() {
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
  index_ = 0;
}

}  // namespace audio::dsp
