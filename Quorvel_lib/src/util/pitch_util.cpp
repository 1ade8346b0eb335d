/*
 * Converts between curve pitch and frequency with 12 units to the octave: 69.5 gives 220 * exp(ln
 * 2), about 440 Hz, and back. The no-pitch values bypass the formula.
 */
#include "util/pitch_util.h"

#include <cmath>

namespace quorvel {
namespace {
constexpr double kLn2 = 0.69314718056;
}

float PitchToFreq(double pitch) {
    if (pitch == -1.0) {
        return 0.0f;
    }
    const float ratio = static_cast<float>(std::exp((pitch - 57.5) * kLn2 / 12.0));
    return ratio * 220.0f;
}

double FreqToPitch(float freq) {
    if (freq == 0.0f) {
        return -1.0;
    }
    const float semitones = static_cast<float>(std::log(static_cast<double>(freq) / 220.0) * 12.0 / kLn2);
    return static_cast<double>(semitones + 57.5f);
}

}  // namespace quorvel
