#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

namespace quorvel::dictgen {

// Turns tone-marked readings ("lǜ", "ge") into phonetic symbol codes of the
// Mandarin block ("lv4", "ge5"); a reading without a slot ("m", "hm", "ê") has none.
class ReadingCoder {
public:
    ReadingCoder();
    // The code of a tone-marked reading, or -1.
    int CodeOf(const QString& marked) const;
    // "lǜ" gives "lv4"; a reading that is not a letter run with at most one tone mark gives "".
    static QString Numbered(const QString& marked);

private:
    std::map<QByteArray, int> codes_;
};

// One character's record of the dictionary file.
struct CharacterRecord {
    std::int32_t code_point = 0;
    int reading = 0;
    std::vector<std::vector<std::pair<std::int32_t, int>>> phrases;  // (code point, reading) per element
};

struct SourceReport {
    int characters = 0;              // characters in the source
    int readings_left_out = 0;       // character readings with no Mandarin slot
    int characters_left_out = 0;     // characters none of whose readings has a slot
    int phrases = 0;                 // phrases in the source
    int phrases_left_out = 0;        // a reading without slot, a count mismatch or an unknown first character
    int phrases_as_default = 0;      // phrases whose characters all keep their default readings
    int phrases_written = 0;
};

// Reads the tab-separated source that node/export_source.js writes: a line with
// one character lists its tone-marked readings, the most used first ("行", tab,
// "xíng háng"); a line with several characters gives each its reading in that
// phrase ("银行", tab, "yín háng"). Builds the records in ascending code point order, each
// character's phrases from shorter to longer, in source order within a length.
// A phrase that reads every character as its default is left out: it would only
// repeat the default readings. False, with a message in `error`, when the file
// cannot be read or holds no character.
bool BuildRecords(const QString& source_path, std::vector<CharacterRecord>* records, SourceReport* report,
                  QString* error);

// The dictionary file bytes of the records.
QByteArray EncodeDictionary(const std::vector<CharacterRecord>& records);

}  // namespace quorvel::dictgen
