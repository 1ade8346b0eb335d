#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace quorvel {

namespace Pdy {
class PdyChDictionary;
}

// Three phone names of a syllable: the initial, the first and the second final phone.
using PhoneNames = std::array<std::string, 3>;
// Phone name to phone id (1 to 150).
using PhoneSetTable = std::map<std::string, std::int32_t>;
// Toneless syllable ("la", "zhuang") to its three phone names.
using SyllableMap = std::map<std::string, PhoneNames>;

// The process-wide pronunciation tables. Loaders build a table completely and
// then publish it here in one step, so a reader on another thread sees either
// the previous table or the finished one, never one being filled.
class PronunciationTables {
public:
    struct Snapshot {
        std::shared_ptr<const PhoneSetTable> phone_set;
        std::shared_ptr<const SyllableMap> syllable_map;
        std::shared_ptr<const Pdy::PdyChDictionary> dictionary;
    };

    static PronunciationTables& Instance();

    Snapshot Read() const;
    void PublishPhoneSet(std::shared_ptr<const PhoneSetTable> phone_set);
    void PublishSyllableMap(std::shared_ptr<const SyllableMap> syllable_map);
    void PublishDictionary(std::shared_ptr<const Pdy::PdyChDictionary> dictionary);

private:
    PronunciationTables();
    template <typename Table>
    void Replace(std::shared_ptr<const Table>& slot, std::shared_ptr<const Table> table);

    mutable std::mutex mutex_;
    Snapshot tables_;
};

}  // namespace quorvel
