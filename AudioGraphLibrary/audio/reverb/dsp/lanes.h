#pragma once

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

}  // namespace audio::dsp
