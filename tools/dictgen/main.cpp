// Builds the built-in pronunciation resources: the character dictionary from an
// openly licensed tone-marked pinyin source (see node/export_source.js), and the
// two phone XML files from the syllable rule.
//
//   quorvel_dictgen <source.tsv> <output folder>
//
// Writes ZhCNDictFile, phone_set.xml and sr_phone2tts.xml into the output folder
// (each through a temporary file) and prints what it left out.

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include "phone_rule.h"
#include "pinyin_source.h"

namespace {

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <source.tsv> <output folder>\n", qPrintable(args.value(0)));
        return 2;
    }
    using namespace quorvel::dictgen;
    std::vector<CharacterRecord> records;
    SourceReport report;
    QString error;
    if (!BuildRecords(args[1], &records, &report, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const CharacterRecord& record : records) {
        if (record.phrases.size() > 0xFFFF) {
            std::fprintf(stderr, "U+%04X has more phrases than a record can hold\n", record.code_point);
            return 1;
        }
    }
    const QDir out(args[2]);
    const QList<PhoneMapItem> items = PhoneMapItems();
    const QByteArray dictionary = EncodeDictionary(records);
    if (!WriteWhole(out.filePath(QStringLiteral("ZhCNDictFile")), dictionary) ||
        !WriteWhole(out.filePath(QStringLiteral("phone_set.xml")), PhoneSetXml()) ||
        !WriteWhole(out.filePath(QStringLiteral("sr_phone2tts.xml")), PhoneMapXml(items))) {
        return 1;
    }
    std::printf(
        "characters: %d in the source, %zu written, %d left out without a Mandarin reading\n"
        "readings left out (no Mandarin slot): %d\n"
        "phrases: %d in the source, %d written, %d left out, %d reading as their characters' defaults\n"
        "dictionary: %lld bytes; phone map: %lld items\n",
        report.characters, records.size(), report.characters_left_out, report.readings_left_out, report.phrases,
        report.phrases_written, report.phrases_left_out, report.phrases_as_default, static_cast<long long>(dictionary.size()),
        static_cast<long long>(items.size()));
    return 0;
}
