/*
 * Packs float samples into a 16-bit mono PCM wave held in memory: a 44-byte header, then two bytes
 * a sample.
 */
#include "wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvel::standin {

namespace {

// Lowest byte first, as RIFF requires whatever the host's byte order.
void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

}  // namespace

std::string EncodeWave(const std::vector<float>& samples, int sample_rate) {
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    PutLe(out, 36 + data_bytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, sample_rate, 4);
    PutLe(out, sample_rate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, data_bytes, 4);
    for (float sample : samples) {
        const double clipped = std::clamp(static_cast<double>(sample), -1.0, 1.0);
        // For example, -0.5 rounds to -16384, stored as 0xC000, bytes 00 C0.
        PutLe(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0))), 2);
    }
    return out;
}

}  // namespace quorvel::standin
