#pragma once

#include <QByteArray>

#include <cstdint>

namespace quorvel {

// The variable-length quantities of Standard MIDI Files: seven bits a byte, most
// significant first, the top bit set on every byte but the last; at most four
// bytes, so values up to 0x0FFFFFFF.
class VariableLength {
public:
    static constexpr std::uint32_t kMaxValue = 0x0FFFFFFF;
    static constexpr int kMaxBytes = 4;

    // Larger values are written as kMaxValue.
    static void Append(std::uint32_t value, QByteArray* out);

    // Reads one quantity from data[*pos] on, before end; false when it is cut off
    // or longer than four bytes. *pos moves past it on success.
    static bool Read(const unsigned char* data, qsizetype end, qsizetype* pos, std::uint32_t* value);
};

}  // namespace quorvel
