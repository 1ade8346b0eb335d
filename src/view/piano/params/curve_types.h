#pragma once

#include <QString>

#include <array>

namespace quorvel {

// The per-tick curves of a singing pattern as the parameter editor addresses
// them: the roll edits pitch, the panels power and volume. One table, read by
// the pitch-line editor, the panels' bars and their canvases alike.
namespace curve_types {

inline constexpr int kNone = -1;
inline constexpr int kPitch = 0;
inline constexpr int kPower = 1;
inline constexpr int kVolume = 2;
inline constexpr int kCount = 3;

inline constexpr std::array<float, kCount> kMin = {0.0f, 0.0f, 0.0f};
inline constexpr std::array<float, kCount> kMax = {127.0f, 1.0f, 2.0f};
// What the eraser writes.
inline constexpr std::array<float, kCount> kUnset = {-1.0f, -1.0f, -1.0f};
// What a value outside the range shows as; -1 shows nothing, volume plays at 1.0.
inline constexpr std::array<float, kCount> kFallback = {-1.0f, -1.0f, 1.0f};

inline bool IsCurve(int type) { return type >= 0 && type < kCount; }
inline float Min(int type) { return IsCurve(type) ? kMin[type] : 0.0f; }
inline float Max(int type) { return IsCurve(type) ? kMax[type] : 0.0f; }
inline float Unset(int type) { return IsCurve(type) ? kUnset[type] : -1.0f; }
inline float Fallback(int type) { return IsCurve(type) ? kFallback[type] : -1.0f; }
inline bool InRange(int type, double value) { return IsCurve(type) && value >= Min(type) && value <= Max(type); }

// The bar's label of a type: " - ", "力度", "音量"; empty for anything else.
QString BarName(int type);
// The shared curve name: "音高", "力度", "音量".
QString CurveName(int type);

}  // namespace curve_types

}  // namespace quorvel
