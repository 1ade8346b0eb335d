/*
 * Scales between seconds and frame numbers: 0.012 s is 2.4 frames, so rounding up gives 3, while
 * rounding down or to nearest gives 2.
 */
#include "ai/engine/frame_conversion.h"

#include <cmath>

namespace quorvel {

int SecondsToFrameCeil(double seconds) {
    return static_cast<int>(std::ceil(seconds * kFramesPerSecond));
}

int SecondsToFrameFloor(double seconds) {
    return static_cast<int>(std::floor(seconds * kFramesPerSecond));
}

int SecondsToFrameRound(double seconds) {
    return static_cast<int>(std::round(static_cast<float>(seconds * kFramesPerSecond)));
}

double FrameToSeconds(int frame) {
    return frame / static_cast<double>(kFramesPerSecond);
}

}  // namespace quorvel
