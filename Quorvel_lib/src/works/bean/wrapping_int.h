#pragma once

#include <cstdint>

namespace quorvel::wrapping_int {

// Tick and bar arithmetic is 32-bit two's complement: stored projects were timed
// that way, and wrapping (rather than undefined overflow) keeps absurd values
// from files harmless.
inline int Add(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline int Sub(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline int Mul(int a, int b) {
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Truncating division; 0 for a zero divisor.
inline int Div(int a, int b) {
    return b == 0 ? 0 : static_cast<int>(static_cast<std::int64_t>(a) / b);
}

}  // namespace quorvel::wrapping_int
