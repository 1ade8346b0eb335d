#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "audio/reverb/dsp/lanes.h"

namespace audio::dsp {

// A circular delay line whose storage is fixed by Allocate; changing the
// length later never allocates, so lengths may change on the audio thread.
class DelayLine {
 public:
  // Sizes the storage (not real-time safe) and clears it.
  void Allocate(int capacity);
  // Clamps to [1, capacity].
  void SetLength(int length);
  int Length() const { return length_; }
  int Capacity() const { return static_cast<int>(buffer_.size()); }
  // The storage and where the next Push writes, for callers that work out
  // the read positions of many lines together.
  const float* Data() const { return buffer_.data(); }
  int WriteIndex() const { return index_; }

  // The sample pushed `Length()` pushes ago, which the next Push replaces.
  float Oldest() const { return buffer_[index_]; }

  // Stores x and gives the sample it replaces (x delayed by Length()).
  float Push(float x) {
    const float out = buffer_[index_];
    buffer_[index_] = x;
    if (++index_ >= length_) index_ = 0;
    return out;
  }

  // out[k] = what the k-th of the next `frames` pushes will give, whatever
  // they store; frames <= Length().
  void NextOldest(float* out, int frames) const;
  // Push for each of `frames` samples, results not wanted.
  void PushBlock(const float* x, int frames);
  // x[n] = Push(x[n]) for each of `frames` samples, in place.
  void DelayBlock(float* x, int frames);

  // Push for a block, in runs of contiguous storage: step(stored, offset, run)
  // finds in stored[k] what Oldest() would give at block frame offset + k and
  // overwrites it with that frame's new sample. frames <= Length(), so that no
  // frame's oldest sample is one the block itself stored.
  template <typename Step>
  void ExchangeBlock(int frames, Step&& step) {
    for (int offset = 0; offset < frames;) {
      const int run = std::min(frames - offset, length_ - index_);
      step(buffer_.data() + index_, offset, run);
      offset += run;
      index_ += run;
      if (index_ >= length_) index_ = 0;
    }
  }

  // ExchangeBlock for several lines that take a block together, in runs
  // within which none of them wraps: step(stored, offset, run) with stored[j]
  // line j's stretch for block frames offset to offset + run - 1. As for
  // ExchangeBlock, frames <= every line's Length().
  template <size_t K, typename Step>
  static void ExchangeTogether(const std::array<DelayLine*, K>& lines, int frames, Step&& step) {
    for (int offset = 0; offset < frames;) {
      int run = frames - offset;
      std::array<float*, K> stored;
      for (size_t j = 0; j < K; ++j) {
        run = std::min(run, lines[j]->length_ - lines[j]->index_);
        stored[j] = lines[j]->buffer_.data() + lines[j]->index_;
      }
      step(stored, offset, run);
      for (DelayLine* line : lines) {
        line->index_ += run;
        if (line->index_ >= line->length_) line->index_ = 0;
      }
      offset += run;
    }
  }

  // The sample pushed `delay` pushes ago, 1 <= delay <= Length().
  float Tap(int delay) const { return TapAhead(delay, 0); }

  // What Tap(delay) will give once `ahead` more samples are pushed, for a
  // sample that is already in the line: delay > ahead.
  float TapAhead(int delay, int ahead) const {
    int pos = index_ + ahead - delay;
    if (pos < 0) pos += length_;
    return buffer_[pos];
  }

  // Linear interpolation between whole taps, 1 <= delay <= Length() - 1.
  float TapFractional(float delay) const { return TapFractionalAhead(delay, 0); }
  // The same `ahead` pushes later; the older of the two taps must be in the
  // line already (delay >= ahead + 1).
  float TapFractionalAhead(float delay, int ahead) const {
    return Interpolate(buffer_.data(), length_, index_ + ahead, delay);
  }

  // values[n] = TapFractionalAhead(nominal + depth * values[n], n) for each
  // of `frames` frames, whose reads must all be in the line already.
  void TapFractionalBlock(float nominal, float depth, float* values, int frames) const;

  // TapFractionalBlock's reads four frames at a time, for a caller that has
  // the values in registers; the line must not change while it reads.
  class QuadReader {
   public:
    explicit QuadReader(const DelayLine& line)
        : buffer_(line.buffer_.data()),
          length_(line.length_),
          at_(line.index_),
          lowest_(Lanes{} + 1.0f),
          highest_(Lanes{} + static_cast<float>(std::max(line.length_ - 1, 1))) {}

    // What TapFractionalBlock gives frames n to n + 3 for these values.
    Lanes Read(float nominal, float depth, Lanes values, int n) const {
      // The same clamp, split into whole and fraction, wraps and
      // interpolation as TapFractionalAhead, four frames at once.
      Lanes position = nominal + depth * values;
      position = position < lowest_ ? lowest_ : (highest_ < position ? highest_ : position);
      const IntLanes whole = __builtin_convertvector(position, IntLanes);
      const Lanes fraction = position - __builtin_convertvector(whole, Lanes);
      // The modulation is slow: mostly the four frames read at one distance,
      // with no wrap among the eight samples, which two vector loads fetch.
      int start = at_ + n - whole[0];
      start += start < 0 ? length_ : 0;
      if (AllLanes(whole == whole[0]) && start >= 1 && start + kLaneCount <= length_) {
        const Lanes a = LoadLanes(buffer_ + start);
        const Lanes b = LoadLanes(buffer_ + start - 1);
        return a + fraction * (b - a);
      }
      const IntLanes steps = {0, 1, 2, 3};
      IntLanes newer = (at_ + n) + steps - whole;
      newer += (newer < 0) & length_;
      IntLanes older = newer + (whole < length_);  // a true comparison is -1
      older += (older < 0) & length_;
      const Lanes a = {buffer_[newer[0]], buffer_[newer[1]], buffer_[newer[2]], buffer_[newer[3]]};
      const Lanes b = {buffer_[older[0]], buffer_[older[1]], buffer_[older[2]], buffer_[older[3]]};
      return a + fraction * (b - a);
    }

   private:
    const float* buffer_;
    int length_;
    int at_;
    Lanes lowest_, highest_;
  };

  // out[n] += gain * what Tap(delay) gave right after the n-th of the last
  // `frames` pushes; those pushes must not have overwritten it:
  // delay + frames <= Length() + 1.
  void AddTapBlock(int delay, float gain, float* out, int frames) const;

  void Clear();

 private:
  // The interpolated read at `delay` before write position `at`, the wraps
  // done as selects so that a loop of them does not branch per sample.
  static float Interpolate(const float* buffer, int length, int at, float delay) {
    const float clamped = std::clamp(delay, 1.0f, static_cast<float>(std::max(length - 1, 1)));
    const int whole = static_cast<int>(clamped);
    const float fraction = clamped - static_cast<float>(whole);
    int newer = at - whole;
    newer += newer < 0 ? length : 0;
    int older = whole < length ? newer - 1 : newer;
    older += older < 0 ? length : 0;
    const float a = buffer[newer];
    return a + fraction * (buffer[older] - a);
  }

  std::vector<float> buffer_ = std::vector<float>(1, 0.0f);
  int length_ = 1;
  int index_ = 0;
};

}  // namespace audio::dsp
