#pragma once

#include <string>

#include "fastspeech_singing_v3.pb.h"

namespace quorvel::standin {

// Sings the per-frame parameters of a wave request as a RIFF/WAVE file, 16-bit
// mono: a harmonic tone at the requested pitch, shaped like an open vowel, as
// loud as the requested energy, silent where the pitch is 0. Frames are 5 ms;
// sample 0 is the fragment's start.
class WaveSynthesizer {
public:
    explicit WaveSynthesizer(int sample_rate);

    std::string Sing(const QV::Singing::SingingParameter& param) const;

    static std::string WaveFile(const std::vector<int16_t>& samples, int sample_rate);

private:
    int sample_rate_;
};

}  // namespace quorvel::standin
