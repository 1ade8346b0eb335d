/*
 * Keeps the current tables as shared pointers to immutable objects behind one mutex. Read copies
 * all three pointers under the lock, and the caller then searches without holding it; each
 * publisher swaps in one finished table through Replace.
 */
#include "util/pinyin/pronunciation_tables.h"

#include <utility>

#include "util/pinyin/pdy_ch_dictionary.h"

namespace quorvel {

// Every slot starts with an empty table instead of null, so a Read before the first publish still
// gives pointers that can be dereferenced.
PronunciationTables::PronunciationTables()
    : tables_{std::make_shared<const PhoneSetTable>(), std::make_shared<const SyllableMap>(),
              std::make_shared<const Pdy::PdyChDictionary>()} {}

PronunciationTables& PronunciationTables::Instance() {
    static PronunciationTables tables;
    return tables;
}

PronunciationTables::Snapshot PronunciationTables::Read() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copies share ownership, so a snapshot's tables outlive later publishes.
    return tables_;
}

void PronunciationTables::PublishPhoneSet(std::shared_ptr<const PhoneSetTable> phone_set) {
    Replace(tables_.phone_set, std::move(phone_set));
}

void PronunciationTables::PublishSyllableMap(std::shared_ptr<const SyllableMap> syllable_map) {
    Replace(tables_.syllable_map, std::move(syllable_map));
}

void PronunciationTables::PublishDictionary(std::shared_ptr<const Pdy::PdyChDictionary> dictionary) {
    Replace(tables_.dictionary, std::move(dictionary));
}

template <typename Table>
void PronunciationTables::Replace(std::shared_ptr<const Table>& slot, std::shared_ptr<const Table> table) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.swap(table);
    }
    // The previous table, if this was its last owner, is freed outside the lock.
}

}  // namespace quorvel
