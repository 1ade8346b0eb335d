#pragma once

#include <string>
#include <vector>

namespace quorvel::standin {

// A RIFF/WAVE file, 16-bit PCM mono, of samples within -1..1 (clipped beyond).
std::string EncodeWave(const std::vector<float>& samples, int sample_rate);

}  // namespace quorvel::standin
