#pragma once

#include <vector>

namespace quorvel::standin {

// The two results of a separation, interleaved as the input; they add up to it.
struct Separation {
    std::vector<float> vocals;
    std::vector<float> accompaniment;
};

// Splits a song by its voice: in a short-time spectrum, the voice's harmonics
// (from its pitch, one value per 10 ms, 0 where no pitch was heard) go to the
// vocals under a soft mask, the 150 Hz to 5 kHz band where the voice has no
// pitch; of two channels only what both share. The accompaniment is the input
// less the vocals.
class VoiceSeparator {
public:
    static Separation Separate(const std::vector<float>& samples, int channels, int rate,
                               const std::vector<float>& pitch_hz);
};

}  // namespace quorvel::standin
