#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "util/pinyin/phonetic_symbol_table.h"

namespace quorvel::Pdy {

// One character of a phrase with the reading it takes inside that phrase.
struct PdyChElement {
    std::int32_t code_point = 0;
    const PhoneticSymbol* reading = nullptr;
};

// A phrase: a run of elements inside its list's element store. The first element
// is the character under whose entry the phrase is kept.
struct PdyChPhrase {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The phrases of one character, in file order. Besides the list it keeps an index
// by second code point, so that a character with thousands of phrases is matched
// without walking all of them.
class PdyChPhraseList {
public:
    void Append(const std::vector<PdyChElement>& elements);
    // Builds the index; called once after the last Append.
    void Finish();

    std::size_t size() const { return phrases_.size(); }
    const PdyChPhrase& phrase(std::size_t index) const { return phrases_[index]; }
    const PdyChElement* elements(const PdyChPhrase& phrase) const {
        return elements_.data() + phrase.first;
    }

    // The longest phrase whose elements after the first equal [next, end); of
    // phrases of equal length the first in list order wins. nullptr when none.
    const PdyChPhrase* LongestMatch(const std::int32_t* next, const std::int32_t* end) const;

private:
    std::vector<PdyChElement> elements_;
    std::vector<PdyChPhrase> phrases_;
    // (second code point, phrase index), sorted; phrases of two or more elements.
    std::vector<std::pair<std::int32_t, std::uint32_t>> by_second_;
    const PdyChPhrase* first_single_ = nullptr;  // first one-element phrase
};

struct PdyChEntry {
    std::int32_t code_point = 0;
    const PhoneticSymbol* reading = nullptr;
    std::unique_ptr<PdyChPhraseList> phrases;
};

// Maps characters to slots of the phonetic symbol table and reads a character
// with several pronunciations by the longest phrase it starts.
//
// File format (little-endian, no header): entry records up to the end of the
// file. Entry: code u16 (1 = escape, then a u32 code point), reading u16, phrase
// count u16, phrases. Phrase: element count u16, elements. Element: code (same
// escape), reading u16. Readings are phonetic symbol codes below 8000.
//
// Loading and converting never overlap: load once, then any number of threads
// may convert.
class PdyChDictionary {
public:
    static constexpr std::size_t kDirectEntryCount = 0x10000;

    PdyChDictionary();
    PdyChDictionary(const PdyChDictionary&) = delete;
    PdyChDictionary& operator=(const PdyChDictionary&) = delete;

    // Empties the dictionary and reads the file. 0 when every record was read,
    // -1 when the file cannot be opened or holds a corrupt record (the records
    // before it stay loaded).
    int Load(const std::string& path);
    // Reads the records of a file into the dictionary: 0 after reading to the
    // end, -1 when the file cannot be opened or a record is corrupt.
    int ParseFile(const std::string& path);
    // The same for bytes already in memory.
    int ParseBytes(const char* data, std::size_t size);

    // One reading per code point of the UTF-8 text; throws utfcpp's exceptions on
    // malformed input.
    std::vector<const PhoneticSymbol*> Convert(const std::string& utf8_text) const;
    std::vector<const PhoneticSymbol*> ConvertCodePoints(const std::vector<std::int32_t>& code_points) const;

    // The reading handed out for characters without one; its text is null.
    const PhoneticSymbol* EmptyReading() const { return &empty_reading_; }

    std::size_t EntryCount() const;

private:
    const PdyChEntry* FindEntry(std::int32_t code_point) const;
    PdyChEntry& EntryFor(std::int32_t code_point);
    void Clear();

    std::vector<PdyChEntry> direct_;
    std::map<std::int32_t, PdyChEntry> overflow_;
    PhoneticSymbol empty_reading_;
};

}  // namespace quorvel::Pdy
