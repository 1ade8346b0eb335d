/*
 * Moves whole blocks through a ring buffer in contiguous runs, giving the same samples as one push
 * or tap per frame. index_ marks both the next slot to write and the oldest sample, and it stays
 * below length_, which stays within the storage. Pushing advances index_, while the tap reads
 * leave the line untouched.
 */
#include "audio/reverb/dsp/delay_line.h"

#include <algorithm>
#include <cmath>

#include "audio/reverb/dsp/lanes.h"

namespace audio::dsp {
namespace {

// Kept apart so the compiler knows the two never overlap and vectorises it.
void AddScaled(const float* __restrict from, float gain, float* __restrict to, int frames) {
  for (int n = 0; n < frames; ++n) to[n] += gain * from[n];
}

}  // namespace

void DelayLine::Allocate(int capacity) {
  buffer_.assign(static_cast<size_t>(std::max(capacity, 1)), 0.0f);
  // The previous length survives as far as the new storage allows.
  length_ = std::min(std::max(length_, 1), Capacity());
  index_ = 0;
}

void DelayLine::SetLength(int length) {
  length_ = std::clamp(length, 1, Capacity());
  if (index_ >= length_) index_ = 0;
}

void DelayLine::PushBlock(const float* x, int frames) {
  while (frames > 0) {
    const int run = std::min(frames, length_ - index_);
    std::copy(x, x + run, buffer_.data() + index_);
    x += run;
    frames -= run;
    index_ += run;
    if (index_ >= length_) index_ = 0;
  }
}

void DelayLine::NextOldest(float* out, int frames) const {
  // With length 10, index 7 and 5 frames, this copies slots 7 to 9 and then 0 and 1.
  const int first = std::min(frames, length_ - index_);
  std::copy(buffer_.data() + index_, buffer_.data() + index_ + first, out);
  std::copy(buffer_.data(), buffer_.data() + frames - first, out + first);
}

void DelayLine::DelayBlock(float* x, int frames) {
  // A block longer than the line must get back samples it stored itself, which pushing one at a
  // time provides.
  if (frames > length_) {
    for (int n = 0; n < frames; ++n) x[n] = Push(x[n]);
    return;
  }
  ExchangeBlock(frames, [x](float* __restrict stored, int offset, int run) {
    float* __restrict v = x + offset;
    for (int k = 0; k < run; ++k) {
      const float delayed = stored[k];
      stored[k] = v[k];
      v[k] = delayed;
    }
  });
}

void DelayLine::TapFractionalBlock(float nominal, float depth, float* values, int frames) const {
  const QuadReader reader(*this);
  int n = 0;
  for (; n + kLaneCount <= frames; n += kLaneCount)
    StoreLanes(reader.Read(nominal, depth, LoadLanes(values + n), n), values + n);
  for (; n < frames; ++n) values[n] = TapFractionalAhead(nominal + depth * values[n], n);
}

void DelayLine::AddTapBlock(int delay, float gain, float* out, int frames) const {
  // Frame n was pushed at index_ - frames + n; Tap(delay) right after it read
  // `delay - 1` further back.
  int pos = index_ - frames + 1 - delay;
  while (pos < 0) pos += length_;
  // With length 100, index_ 10, 64 frames and delay 20, pos started at -73 and has wrapped to 27.
  const float* buffer = buffer_.data();
  while (frames > 0) {
    const int run = std::min(frames, length_ - pos);
    AddScaled(buffer + pos, gain, out, run);
    out += run;
    frames -= run;
    pos = 0;
  }
}

void DelayLine::Clear() {
  std::fill(buffer_.begin(), buffer_.end(), 0.0f);
  index_ = 0;
}

}  // namespace audio::dsp
