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
    int readings_left_out = 0;       // readings with no Mandarin slot
    int characters_left_out = 0;     // characters none of whose readings has a slot
    int phrases = 0;                 // phrases in the source
    int phrases_left_out = 0;        // phrases with a reading without slot, a count mismatch or a bare first character
    int phrases_written = 0;
};

// Reads the character readings (`dict[0x4e00] = "yī";` lines) and the phrase
// readings (`"一个": [["yí"], ["gè"]],` lines) and builds the records in
// ascending code point order, each character's phrases from shorter to longer.
// False, with a message in `error`, when a file cannot be read or holds no data.
bool BuildRecords(const QString& characters_path, const QString& phrases_path, std::vector<CharacterRecord>* records,
                  SourceReport* report, QString* error);

// The dictionary file bytes of the records.
QByteArray EncodeDictionary(const std::vector<CharacterRecord>& records);

}  // namespace quorvel::dictgen
