#pragma once

#include <array>
#include <cstddef>
#include <cstring>

namespace audio::dsp {

// Four floats (or ints) as one value, the width of the baseline vector
// registers, for banks of signals that step together. The compiler emits one
// vector instruction per operation whatever its auto-vectoriser makes of the
// loop, and every lane still meets the same IEEE operations as scalar code.
using Lanes = float __attribute__((vector_size(16)));
using IntLanes = int __attribute__((vector_size(16)));
constexpr int kLaneCount = 4;

inline Lanes LoadLanes(const float* values) {
  Lanes lanes;
  std::memcpy(&lanes, values, sizeof lanes);
  return lanes;
}

inline IntLanes LoadIntLanes(const int* values) {
  IntLanes lanes;
  std::memcpy(&lanes, values, sizeof lanes);
  return lanes;
}

inline void StoreLanes(Lanes lanes, float* values) {
  std::memcpy(values, &lanes, sizeof lanes);
}

inline void StoreIntLanes(IntLanes lanes, int* values) {
  std::memcpy(values, &lanes, sizeof lanes);
}

// Lanes whose magnitude is below 1e-20 become zero, as FlushDenormal does.
// (A cast between the two types keeps the bits.)
inline Lanes FlushDenormalLanes(Lanes value) {
  const IntLanes bits = (IntLanes)value;
  const Lanes magnitude = (Lanes)(bits & 0x7fffffff);
  return (Lanes)(bits & ~(magnitude < 1.0e-20f));
}

// Whether every lane of a comparison's result is true.
inline bool AllLanes(IntLanes mask) {
  return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
}

// Four rows of four as four columns, in registers.
inline void Transpose4(Lanes& a, Lanes& b, Lanes& c, Lanes& d) {
  const Lanes ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  const Lanes ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const Lanes cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const Lanes cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  a = __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5);
  b = __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7);
  c = __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5);
  d = __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7);
}

// Banks of signals kept two ways: frame by frame (each frame the values of
// all signals, for filters that step every signal at once) and signal by
// signal (each signal a row over the frames, for stages that run along a
// signal). TurnBank turns the first `frames` frames of one into the other
// four by four in registers; from(n, i) and to(n, i) give where frame n of
// signal i is, kFromFrames whether the source is the frame-by-frame one.
template <bool kFromFrames, size_t Signals, typename From, typename To>
void TurnBank(int frames, From from, To to) {
  static_assert(Signals % kLaneCount == 0, "the signals fill whole vectors");
  int n = 0;
  for (; n + kLaneCount <= frames; n += kLaneCount)
    for (size_t first = 0; first < Signals; first += kLaneCount) {
      // Each vector runs along the source's contiguous direction.
      Lanes v[kLaneCount];
      for (int k = 0; k < kLaneCount; ++k)
        v[k] = LoadLanes(kFromFrames ? from(n + k, first) : from(n, first + k));
      Transpose4(v[0], v[1], v[2], v[3]);
      for (int k = 0; k < kLaneCount; ++k)
        StoreLanes(v[k], kFromFrames ? to(n, first + k) : to(n + k, first));
    }
  for (; n < frames; ++n)
    for (size_t i = 0; i < Signals; ++i) *to(n, i) = *from(n, i);
}

template <size_t Signals, size_t Frames>
void FramesToRows(const std::array<std::array<float, Signals>, Frames>& byFrame,
                  std::array<std::array<float, Frames>, Signals>& rows, int frames) {
  TurnBank<true, Signals>(
      frames, [&](int n, size_t i) { return &byFrame[n][i]; },
      [&](int n, size_t i) { return &rows[i][n]; });
}

template <size_t Signals, size_t Frames>
void RowsToFrames(const std::array<std::array<float, Frames>, Signals>& rows,
                  std::array<std::array<float, Signals>, Frames>& byFrame, int frames) {
  TurnBank<false, Signals>(
      frames, [&](int n, size_t i) { return &rows[i][n]; },
      [&](int n, size_t i) { return &byFrame[n][i]; });
}

}  // namespace audio::dsp
