/*
 * Reads tab-separated, tone-marked pinyin into one record per character and packs the records into
 * little-endian 16-bit units. ReadingCoder links text and numbers: it respells a marked syllable
 * with a tone digit and looks that up among the symbol table's Mandarin codes. BuildRecords
 * handles single characters before phrases, because a phrase is stored under its first character
 * and compared with the default readings. Characters, readings and phrases that can't be coded are
 * counted in the report and left out, without failing the build.
 */
#include "pinyin_source.h"

#include <algorithm>

#include <QFile>
#include <QStringList>

#include "util/pinyin/phonetic_symbol_table.h"

namespace quorvel::dictgen {
namespace {

// Tone-marked vowels: the bare letter and the tone.
struct MarkedVowel {
    char32_t marked;
    // ü is spelled v, as in the syllable table's finals.
    char letter;
    // 0 on plain ü, whose mark says nothing about the tone.
    int tone;
};

constexpr MarkedVowel kMarkedVowels[] = {
    {U'ā', 'a', 1}, {U'á', 'a', 2}, {U'ǎ', 'a', 3}, {U'à', 'a', 4}, {U'ē', 'e', 1}, {U'é', 'e', 2},
    {U'ě', 'e', 3}, {U'è', 'e', 4}, {U'ī', 'i', 1}, {U'í', 'i', 2}, {U'ǐ', 'i', 3}, {U'ì', 'i', 4},
    {U'ō', 'o', 1}, {U'ó', 'o', 2}, {U'ǒ', 'o', 3}, {U'ò', 'o', 4}, {U'ū', 'u', 1}, {U'ú', 'u', 2},
    {U'ǔ', 'u', 3}, {U'ù', 'u', 4}, {U'ǖ', 'v', 1}, {U'ǘ', 'v', 2}, {U'ǚ', 'v', 3}, {U'ǜ', 'v', 4},
    {U'ü', 'v', 0}, {U'ń', 'n', 2}, {U'ň', 'n', 3}, {U'ǹ', 'n', 4}, {U'ḿ', 'm', 2},
};
constexpr int kNeutralTone = 5;

// An empty result may also be an empty file, so the caller has to look at error to tell a failure.
QByteArray ReadFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return QByteArray();
    }
    return file.readAll();
}

void WriteU16(QByteArray* out, unsigned value) {
    out->append(static_cast<char>(value & 0xFF));
    out->append(static_cast<char>((value >> 8) & 0xFF));
}

// A code point takes one unit, or three when it does not fit in 16 bits: the marker 1, the low
// half, then the high half. U+20000 becomes 1, 0x0000, 0x0002. The value 1 is itself written the
// long way, so a leading 1 can only be the marker.
void WriteCode(QByteArray* out, std::int32_t code_point) {
    const auto value = static_cast<std::uint32_t>(code_point);
    if (value == 1 || value > 0xFFFF) {
        WriteU16(out, 1);
        WriteU16(out, value & 0xFFFF);
        WriteU16(out, value >> 16);
    } else {
        WriteU16(out, value);
    }
}

}  // namespace

ReadingCoder::ReadingCoder() {
    const PhoneticSymbolTable& table = PhoneticSymbolTable::Instance();
    for (int code = PhoneticSymbolTable::kMandarinFirstCode; code < PhoneticSymbolTable::kMandarinEndCode; ++code) {
        const PhoneticSymbol* slot = table.Slot(code);
        const QByteArray text(slot->text, static_cast<qsizetype>(slot->size));
        // Tone 6 and the two-syllable slot never stand for a marked reading.
        if (!text.endsWith('6') && text != "shen2me5") {
            codes_.emplace(text, code);
        }
    }
}

// Respells a marked syllable with a digit at the end: "hǎo" becomes "hao3", and "ma", having no
// mark, becomes "ma5". An empty result means that the text was empty, had a character outside a to
// z and the table, or had two tone marks. Accents given as separate combining characters are
// refused too.
QString ReadingCoder::Numbered(const QString& marked) {
    QString letters;
    int tone = 0;
    for (const char32_t c : marked.toUcs4()) {
        if (c >= U'a' && c <= U'z') {
            letters += QChar(static_cast<char16_t>(c));
            continue;
        }
        const auto* vowel = std::find_if(std::begin(kMarkedVowels), std::end(kMarkedVowels),
                                         [c](const MarkedVowel& v) { return v.marked == c; });
        // Only a second real tone is refused. ü has tone 0 and may stand beside a marked vowel, so
        // "nüè" becomes "nve4".
        if (vowel == std::end(kMarkedVowels) || (vowel->tone != 0 && tone != 0)) {
            return QString();
        }
        letters += QLatin1Char(vowel->letter);
        tone = vowel->tone != 0 ? vowel->tone : tone;
    }
    if (letters.isEmpty()) {
        return QString();
    }
    return letters + QString::number(tone != 0 ? tone : kNeutralTone);
}

// Gives -1 when no kept slot has this spelling; callers test for a negative code.
int ReadingCoder::CodeOf(const QString& marked) const {
    const auto found = codes_.find(Numbered(marked).toLatin1());
    return found != codes_.end() ? found->second : -1;
}

bool BuildRecords(const QString& source_path, std::vector<CharacterRecord>* records, SourceReport* report,
                  QString* error) {
    const ReadingCoder coder;
    const QString source = QString::fromUtf8(ReadFile(source_path, error));
    // The error text is the only failure signal here, so the caller must pass in an empty string.
    if (!error->isEmpty()) {
        return false;
    }
    std::map<std::int32_t, CharacterRecord> by_code_point;
    QList<std::pair<QList<uint>, QStringList>> phrase_lines;
    for (const QStringView line : QStringView(source).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Drops lines with no tab or with nothing before it, which guarantees that code_points[0]
        // exists further down.
        if (tab <= 0) {
            continue;
        }
        const QList<uint> code_points = line.left(tab).toUcs4();
        const QStringList readings = line.mid(tab + 1).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (code_points.size() > 1) {
            // Phrases wait until all characters are known, so the source may list them in any
            // order.
            phrase_lines.append({code_points, readings});
            continue;
        }
        ++report->characters;
        int reading = -1;
        for (const QString& marked : readings) {
            const int code = coder.CodeOf(marked);
            if (code < 0) {
                ++report->readings_left_out;
            } else if (reading < 0) {
                reading = code;  // the most used reading with a slot is the default one
            }
        }
        if (reading < 0) {
            ++report->characters_left_out;
            continue;
        }
        const auto code_point = static_cast<std::int32_t>(code_points[0]);
        // A later line for the same character replaces the earlier record.
        by_code_point[code_point] = CharacterRecord{code_point, reading, {}};
    }

    for (const auto& [code_points, readings] : phrase_lines) {
        ++report->phrases;
        std::vector<std::pair<std::int32_t, int>> elements;
        bool as_default = true;
        for (qsizetype i = 0; i < code_points.size() && i < readings.size(); ++i) {
            const auto code_point = static_cast<std::int32_t>(code_points[i]);
            const int reading = coder.CodeOf(readings[i]);
            if (reading < 0) {
                // Leaves elements shorter than the phrase, which the size check below turns into a
                // rejection.
                break;
            }
            const auto known = by_code_point.find(code_point);
            // Stays true only while each character's reading in the phrase equals its own default;
            // such a phrase adds nothing and is not stored.
            as_default = as_default && known != by_code_point.end() && known->second.reading == reading;
            elements.emplace_back(code_point, reading);
        }
        const auto owner = by_code_point.find(static_cast<std::int32_t>(code_points[0]));
        if (readings.size() != code_points.size() || elements.size() != static_cast<std::size_t>(code_points.size()) ||
            owner == by_code_point.end()) {
            ++report->phrases_left_out;
            continue;
        }
        if (as_default) {
            ++report->phrases_as_default;
            continue;
        }
        owner->second.phrases.push_back(std::move(elements));
        ++report->phrases_written;
    }

    records->clear();
    for (auto& [code_point, record] : by_code_point) {
        // Shorter phrases come first, and those of equal length keep their source order. The
        // records themselves follow the map's ascending code points.
        std::stable_sort(record.phrases.begin(), record.phrases.end(),
                         [](const auto& a, const auto& b) { return a.size() < b.size(); });
        records->push_back(std::move(record));
    }
    if (records->empty()) {
        *error = QStringLiteral("no character readings found in %1").arg(source_path);
        return false;
    }
    return true;
}

// Each record is its code point, default reading and phrase count, then for each phrase its length
// and its pairs of character and reading. There is no record count, so a reader goes on to the end
// of the data. WriteU16 keeps only the low 16 bits, which is why main checks the phrase counts
// before calling this.
QByteArray EncodeDictionary(const std::vector<CharacterRecord>& records) {
    QByteArray out;
    for (const CharacterRecord& record : records) {
        WriteCode(&out, record.code_point);
        WriteU16(&out, static_cast<unsigned>(record.reading));
        WriteU16(&out, static_cast<unsigned>(record.phrases.size()));
        for (const auto& phrase : record.phrases) {
            WriteU16(&out, static_cast<unsigned>(phrase.size()));
            for (const auto& [code_point, reading] : phrase) {
                WriteCode(&out, code_point);
                WriteU16(&out, static_cast<unsigned>(reading));
            }
        }
    }
    return out;
}

}  // namespace quorvel::dictgen
