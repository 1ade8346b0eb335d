/*
 * Converts MIDI variable-length quantities: Append peels seven-bit groups off the low end and
 * writes them in reverse, and Read shifts them back in.
 */
#include "util/midi/variable_length.h"

#include <algorithm>

namespace quorvel {

void VariableLength::Append(std::uint32_t value, QByteArray* out) {
    // Clamping to 28 bits keeps the split within the four slots of groups.
    value = std::min(value, kMaxValue);
    char groups[kMaxBytes];
    int count = 0;
    // 200 splits into 0x48 and 0x01 and is written as 0x81 0x48; zero still yields one byte.
    do {
        groups[count++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out->append(static_cast<char>(groups[--count] | 0x80));
    }
    out->append(groups[0]);
}

bool VariableLength::Read(const unsigned char* data, qsizetype end, qsizetype* pos, std::uint32_t* value) {
    std::uint32_t result = 0;
    for (int i = 0; i < kMaxBytes; ++i) {
        if (*pos >= end) {
            return false;
        }
        const unsigned char byte = data[(*pos)++];
        result = (result << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            *value = result;
            return true;
        }
    }
    // The fourth byte still had its top bit set.
    return false;
}

}  // namespace quorvel
