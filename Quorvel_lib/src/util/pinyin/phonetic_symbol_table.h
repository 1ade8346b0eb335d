#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace quorvel {

// One slot of the phonetic symbol table: a syllable text with its tone digit
// ("la4"), or nothing. Dictionary readings point at slots, so a slot's address is
// its identity for the whole run.
struct PhoneticSymbol {
    const char* text = nullptr;
    std::size_t size = 0;

    bool empty() const { return text == nullptr; }
};

// The 8000 slots that dictionary files refer to by 16-bit code. Codes are stored
// in dictionary files, so the layout (Jyutping block, Mandarin block, empty tail)
// must never change.
class PhoneticSymbolTable {
public:
    static constexpr int kSlotCount = 8000;
    static constexpr int kMandarinFirstCode = 5012;
    static constexpr int kMandarinEndCode = 7486;  // first code after the Mandarin block

    // Filled during static initialisation and constant afterwards.
    static const PhoneticSymbolTable& Instance();

    // The slot of a code, or nullptr when the code is outside 0..7999.
    const PhoneticSymbol* Slot(int code) const {
        return code >= 0 && code < kSlotCount ? &slots_[static_cast<std::size_t>(code)] : nullptr;
    }

    PhoneticSymbolTable(const PhoneticSymbolTable&) = delete;
    PhoneticSymbolTable& operator=(const PhoneticSymbolTable&) = delete;

private:
    PhoneticSymbolTable();
    friend const PhoneticSymbolTable& InitPhoneticSymbolTable();

    std::string texts_;  // every slot text, each followed by a NUL
    std::array<PhoneticSymbol, kSlotCount> slots_{};
};

// Builds the table on first call; later calls return the same table.
const PhoneticSymbolTable& InitPhoneticSymbolTable();

}  // namespace quorvel
