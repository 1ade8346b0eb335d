#pragma once

#include <vector>

namespace quorvel {

class SingPattern;
class Work;

// What the engine gets for an edited range of a singing pattern's volume curve:
// one gain per 10 ms of the range and the offset of the range from the content
// start, in 10 ms steps.
struct VolumeCurveUpdate {
    int index = 0;
    std::vector<float> gains;

    // A drawn 0 is silence, as it is when the pattern is loaded; only unset
    // points (< 0) play at the curve's neutral gain 1.0.
    static float GainOf(float value) { return value < 0.0f ? 1.0f : value; }

    static VolumeCurveUpdate ForRange(const Work& work, const SingPattern& pattern, int start_index, int count);
};

}  // namespace quorvel
