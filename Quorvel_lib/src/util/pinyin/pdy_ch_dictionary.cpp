/*
 * Loads a binary dictionary of characters and phrases and turns text into one reading per code
 * point. ParseBytes walks the records with RecordReader, files each character through EntryFor and
 * collects its phrases in a PdyChPhraseList, which Finish must index before the entry takes it
 * over. ConvertCodePoints looks a character up with FindEntry, asks LongestMatch for a phrase
 * starting there and otherwise falls back to the character's own reading. Readings are pointers
 * into the shared phonetic symbol table or to the dictionary's own empty_reading_, so the
 * dictionary must outlive the results it hands out.
 */
#include "util/pinyin/pdy_ch_dictionary.h"

#include <algorithm>
#include <fstream>
#include <iostream>

#include <utf8.h>

namespace quorvel::Pdy {
namespace {

constexpr std::uint16_t kCodeEscape = 1;
// Where a corrupt reading was met, as the message has always named it.
constexpr int kEntryReadingLine = 270;
constexpr int kElementReadingLine = 330;

// Sequential little-endian reader. A byte beyond the end reads as 0xFF, so a
// record cut short always ends in an out-of-range reading.
class RecordReader {
public:
    RecordReader(const unsigned char* begin, const unsigned char* end) : pos_(begin), end_(end) {}

    bool AtEnd() const { return pos_ >= end_; }
    std::size_t BytesLeft() const { return AtEnd() ? 0 : static_cast<std::size_t>(end_ - pos_); }
    std::uint8_t Byte() { return AtEnd() ? 0xFF : *pos_++; }
    std::uint16_t U16() {
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }
    std::uint32_t U32() {
        const std::uint32_t low = U16();
        return low | (static_cast<std::uint32_t>(U16()) << 16);
    }
    // A code whose first byte has already been read.
    std::int32_t CodeAfter(std::uint8_t first_byte) {
        // The escape is recognised on the assembled 16-bit value: bytes 41 4E are the plain code
        // 0x4E41, while 01 00 announces a 32-bit code point, so code point 1 itself has to be
        // written escaped.
        const std::uint16_t code = static_cast<std::uint16_t>(first_byte | (Byte() << 8));
        return code == kCodeEscape ? static_cast<std::int32_t>(U32()) : code;
    }
    std::int32_t Code() { return CodeAfter(Byte()); }

private:
    const unsigned char* pos_;
    const unsigned char* end_;
};

void ReportCorruptCode(unsigned code, int line) {
    std::cerr << "Corrupted dictionary (phonetic symbol code out of range): " << code << " at line " << line
              << std::endl;
}

bool IsDirect(std::int32_t code_point) {
    // The unsigned cast turns a negative code point into a huge value, so one comparison checks
    // both ends: 0xFFFF is direct, while 0x10000 and -1 are not.
    return static_cast<std::uint32_t>(code_point) < PdyChDictionary::kDirectEntryCount;
}

}  // namespace

// A phrase records an offset rather than a pointer because elements_ may reallocate while it
// grows. After a first phrase of two elements, a second one of three gets first = 2 and count = 3.
void PdyChPhraseList::Append(const std::vector<PdyChElement>& elements) {
    phrases_.push_back({static_cast<std::uint32_t>(elements_.size()), static_cast<std::uint32_t>(elements.size())});
    elements_.insert(elements_.end(), elements.begin(), elements.end());
}

// first_single_ points into phrases_, and a later Append could reallocate that vector, so the list
// must be complete before this runs.
void PdyChPhraseList::Finish() {
    by_second_.clear();
    first_single_ = nullptr;
    for (std::uint32_t index = 0; index < phrases_.size(); ++index) {
        const PdyChPhrase& phrase = phrases_[index];
        if (phrase.count == 1 && first_single_ == nullptr) {
            first_single_ = &phrase;
        } else if (phrase.count >= 2) {
            by_second_.emplace_back(elements_[phrase.first + 1].code_point, index);
        }
    }
    // Pairs sort by code point and then by phrase index; LongestMatch needs the first for its
    // binary search and the second to meet phrases in list order.
    std::sort(by_second_.begin(), by_second_.end());
}

const PdyChPhrase* PdyChPhraseList::LongestMatch(const std::int32_t* next, const std::int32_t* end) const {
    // A one-element phrase compares nothing, so it always matches; a longer match
    // replaces it, and an element-less phrase never matches.
    const PdyChPhrase* best = first_single_;
    std::size_t best_length = best != nullptr ? 1 : 0;
    if (next == end) {
        return best;
    }
    const std::size_t rest = static_cast<std::size_t>(end - next);
    // Index 0 is the smallest there is, so the search lands on the first phrase with this second
    // character.
    auto bucket = std::lower_bound(by_second_.begin(), by_second_.end(), std::make_pair(*next, std::uint32_t{0}));
    // The bucket runs in list order, which keeps the first of equally long matches.
    for (; bucket != by_second_.end() && bucket->first == *next; ++bucket) {
        const PdyChPhrase& phrase = phrases_[bucket->second];
        // Equal length is skipped as well, so the earlier phrase stays. The count includes the
        // entry's own character but rest does not: with two code points left, a phrase of four
        // needs three and is passed over.
        if (phrase.count <= best_length || phrase.count - 1 > rest) {
            continue;
        }
        const PdyChElement* element = elements_.data() + phrase.first;
        bool matches = true;
        // Element 0 is the entry's own character and is not compared, and the bucket already
        // matched element 1, so comparison starts with element 2 against next[1].
        for (std::uint32_t i = 2; i < phrase.count; ++i) {
            if (element[i].code_point != next[i - 1]) {
                matches = false;
                break;
            }
        }
        if (matches) {
            best = &phrase;
            best_length = phrase.count;
        }
    }
    return best;
}

PdyChDictionary::PdyChDictionary() : direct_(kDirectEntryCount) {}

// Direct entries are reset in place because EntryFor and FindEntry index direct_ by code point
// without a size check and rely on all 0x10000 slots being there.
void PdyChDictionary::Clear() {
    for (PdyChEntry& entry : direct_) {
        entry.reading = nullptr;
        entry.phrases.reset();
    }
    overflow_.clear();
}

int PdyChDictionary::Load(const std::string& path) {
    // Clearing comes before the file is tried, so a failed open leaves the dictionary empty rather
    // than with its old contents.
    Clear();
    if (!std::ifstream(path, std::ios::binary).is_open()) {
        return -1;
    }
    return ParseFile(path);
}

int PdyChDictionary::ParseFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file.is_open()) {
        return -1;
    }
    // One sequential read of the whole file; parsing then runs from memory.
    const std::streamoff size = file.tellg();
    std::vector<char> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // After a short read only the bytes that really arrived are parsed, not the zero-filled rest
    // of the buffer.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return ParseBytes(bytes.data(), bytes.size());
}

// Adds to what is already loaded. A repeated character takes the later reading, but keeps its
// earlier phrases unless the new record brings phrases of its own.
int PdyChDictionary::ParseBytes(const char* data, std::size_t size) {
    const auto* begin = reinterpret_cast<const unsigned char*>(data);
    RecordReader reader(begin, begin + size);
    const PhoneticSymbolTable& table = PhoneticSymbolTable::Instance();
    std::vector<PdyChElement> phrase_elements;
    while (!reader.AtEnd()) {
        const std::int32_t code_point = reader.Code();
        const std::uint16_t reading = reader.U16();
        if (reading >= PhoneticSymbolTable::kSlotCount) {
            ReportCorruptCode(reading, kEntryReadingLine);
            return -1;
        }
        PdyChEntry& entry = EntryFor(code_point);
        entry.code_point = code_point;
        entry.reading = table.Slot(reading);

        const std::uint16_t phrase_count = reader.U16();
        if (phrase_count == 0) {
            continue;
        }
        // Built aside: a corrupt element leaves the entry's previous phrases.
        auto phrases = std::make_unique<PdyChPhraseList>();
        for (std::uint16_t p = 0; p < phrase_count; ++p) {
            const std::uint16_t element_count = reader.U16();
            phrase_elements.clear();
            // An element takes at least four bytes, so a claimed count of 65535 with 40 bytes left
            // reserves room for 10 elements only.
            phrase_elements.reserve(std::min<std::size_t>(element_count, reader.BytesLeft() / 4));
            for (std::uint16_t e = 0; e < element_count; ++e) {
                const std::int32_t element_code_point = reader.Code();
                const std::uint16_t element_reading = reader.U16();
                if (element_reading >= PhoneticSymbolTable::kSlotCount) {
                    ReportCorruptCode(element_reading, kElementReadingLine);
                    return -1;
                }
                phrase_elements.push_back({element_code_point, table.Slot(element_reading)});
            }
            phrases->Append(phrase_elements);
        }
        phrases->Finish();
        entry.phrases = std::move(phrases);
    }
    return 0;
}

PdyChEntry& PdyChDictionary::EntryFor(std::int32_t code_point) {
    if (IsDirect(code_point)) {
        return direct_[static_cast<std::size_t>(code_point)];
    }
    // Creates the entry on first use; inserting into a std::map leaves references to other entries
    // valid.
    return overflow_[code_point];
}

const PdyChEntry* PdyChDictionary::FindEntry(std::int32_t code_point) const {
    if (IsDirect(code_point)) {
        return &direct_[static_cast<std::size_t>(code_point)];
    }
    const auto found = overflow_.find(code_point);
    return found != overflow_.end() ? &found->second : nullptr;
}

std::vector<const PhoneticSymbol*> PdyChDictionary::Convert(const std::string& utf8_text) const {
    std::vector<std::int32_t> code_points;
    // Every code point takes at least one byte, so the byte count is an upper bound.
    code_points.reserve(utf8_text.size());
    for (auto it = utf8_text.begin(); it != utf8_text.end();) {
        code_points.push_back(static_cast<std::int32_t>(utf8::next(it, utf8_text.end())));
    }
    return ConvertCodePoints(code_points);
}

std::vector<const PhoneticSymbol*> PdyChDictionary::ConvertCodePoints(
    const std::vector<std::int32_t>& code_points) const {
    std::vector<const PhoneticSymbol*> readings;
    readings.reserve(code_points.size());
    const std::int32_t* const end = code_points.data() + code_points.size();
    for (const std::int32_t* pos = code_points.data(); pos != end;) {
        const PdyChEntry* entry = FindEntry(*pos);
        const PdyChPhrase* phrase =
            entry != nullptr && entry->phrases ? entry->phrases->LongestMatch(pos + 1, end) : nullptr;
        // With phrases AB and ABC under A, the text ABCD takes three readings from ABC and resumes
        // at D. A matched phrase has at least one element, so the scan moves forward.
        if (phrase != nullptr) {
            const PdyChElement* element = entry->phrases->elements(*phrase);
            for (std::uint32_t i = 0; i < phrase->count; ++i) {
                readings.push_back(element[i].reading);
            }
            pos += phrase->count;
            continue;
        }
        // A direct slot exists even for a character no record mentioned, so a found entry can
        // still have a null reading.
        readings.push_back(entry != nullptr && entry->reading != nullptr ? entry->reading : &empty_reading_);
        ++pos;
    }
    return readings;
}

// The direct slots all exist from construction, so entries are counted by whether a record gave
// them a reading.
std::size_t PdyChDictionary::EntryCount() const {
    std::size_t count = 0;
    for (const PdyChEntry& entry : direct_) {
        count += entry.reading != nullptr ? 1 : 0;
    }
    for (const auto& [code_point, entry] : overflow_) {
        count += entry.reading != nullptr ? 1 : 0;
    }
    return count;
}

}  // namespace quorvel::Pdy
