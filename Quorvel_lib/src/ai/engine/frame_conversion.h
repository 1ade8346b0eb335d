#pragma once

namespace quorvel {

// Rendering data counts time in frames of 5 ms from the start of a pattern's
// content; these are the only conversions between the two units.
inline constexpr int kFramesPerSecond = 200;

int SecondsToFrameCeil(double seconds);
int SecondsToFrameFloor(double seconds);
// seconds * 200 is narrowed to single precision before rounding half away from
// zero, so a time that came from a float rounds the way the service rounds it.
int SecondsToFrameRound(double seconds);
double FrameToSeconds(int frame);

}  // namespace quorvel
