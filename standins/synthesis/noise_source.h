#pragma once

#include <cstdint>

namespace quorvel::standin {

// White noise from a generator of each call's own (xorshift32), so equal
// requests make equal noise whatever runs beside them.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed = 0x9e3779b9u) : state_(seed != 0 ? seed : 1) {}

    // Uniform within -1..1.
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) * (2.0 / 4294967296.0) - 1.0;
    }

private:
    uint32_t state_;
};

}  // namespace quorvel::standin
