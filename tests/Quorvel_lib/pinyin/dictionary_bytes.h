/*
 * Builds the binary form of a pronunciation dictionary in memory for tests. Entry writes a
 * complete record, while Code, U16 and Byte append smaller pieces, so a test can also build
 * records that are cut short or hold bad values. The calls return the builder and can be chained;
 * their order is the order of the bytes.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::testing {

// Builds dictionary files record by record, little-endian as the reader expects.
class DictionaryBytes {
public:
    using Element = std::pair<std::int32_t, std::uint16_t>;  // code point, reading

    // A record is the character, its reading, the phrase count, and then for each phrase its
    // length and its pairs of character and reading. Values are not checked, so bad readings can
    // be written too.
    DictionaryBytes& Entry(std::int32_t code_point, std::uint16_t reading,
                           std::initializer_list<std::vector<Element>> phrases = {}) {
        Code(code_point);
        U16(reading);
        U16(static_cast<std::uint16_t>(phrases.size()));
        for (const auto& phrase : phrases) {
            U16(static_cast<std::uint16_t>(phrase.size()));
            for (const auto& [element_code_point, element_reading] : phrase) {
                Code(element_code_point);
                U16(element_reading);
            }
        }
        return *this;
    }
    // The unit 1 announces a split code, so the code point 1 itself must be split as well. U+20000
    // becomes 1, 0x0000, 0x0002, low half first. `escape` forces this form on a code that would
    // fit in one unit.
    DictionaryBytes& Code(std::int32_t code_point, bool escape = false) {
        const auto value = static_cast<std::uint32_t>(code_point);
        if (escape || value == 1 || value > 0xFFFF) {
            U16(1);
            U16(static_cast<std::uint16_t>(value & 0xFFFF));
            U16(static_cast<std::uint16_t>(value >> 16));
        } else {
            U16(static_cast<std::uint16_t>(value));
        }
        return *this;
    }
    DictionaryBytes& U16(std::uint16_t value) {
        bytes_.push_back(static_cast<char>(value & 0xFF));
        bytes_.push_back(static_cast<char>(value >> 8));
        return *this;
    }
    // A single byte leaves the 16-bit units misaligned or the last one incomplete.
    DictionaryBytes& Byte(std::uint8_t value) {
        bytes_.push_back(static_cast<char>(value));
        return *this;
    }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace quorvel::testing
