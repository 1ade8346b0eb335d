#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel {

// The few elements of the protobuf wire format that the project writer emits by
// hand for its large repeated fields.
class WireBytes {
public:
    static std::uint32_t ZigZag(std::int32_t value) {
        return (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
    }

    // Writes a varint into at least 10 bytes at out; returns its length.
    static size_t PutVarint(std::uint64_t value, char* out) {
        size_t length = 0;
        while (value >= 0x80) {
            out[length++] = static_cast<char>(value | 0x80);
            value >>= 7;
        }
        out[length++] = static_cast<char>(value);
        return length;
    }

    // The tag and length of a length-delimited field.
    static std::string LengthDelimitedHeader(int field, size_t length) {
        char bytes[20];
        size_t used = PutVarint((static_cast<std::uint64_t>(field) << 3) | 2, bytes);
        used += PutVarint(length, bytes + used);
        return std::string(bytes, used);
    }

    static void AppendLengthDelimited(int field, const char* data, size_t length, std::string* out) {
        out->append(LengthDelimitedHeader(field, length));
        out->append(data, length);
    }
};

}  // namespace quorvel
