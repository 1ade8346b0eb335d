/*
 * Checks the pinyin dictionary generator from its phone tables to a dictionary the program can
 * load. The committed phone XML is compared with freshly built output, and tone-marked readings
 * are turned into codes. A small tab-separated source then goes through BuildRecords and
 * EncodeDictionary into a temporary file, which PdyChDictionary loads and converts. The last test
 * counts how far two sets of readings agree, on hand-made lines.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "agreement_tally.h"
#include "phone_rule.h"
#include "pinyin_source.h"
#include "util/pinyin/pdy_ch_dictionary.h"

namespace quorvel::dictgen {
namespace {

QByteArray Committed(const char* name) {
    // Opened without the Text flag, so the comparison is byte for byte, line endings included. A
    // failed open is reported and the empty result then fails the caller's comparison too.
    QFile file(QStringLiteral(PINYIN_DICT_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TEST(Dictgen, CommittedPhoneFilesMatchTheRule) {
    const QList<PhoneMapItem> items = PhoneMapItems();
    // A change to the phone rule has to update these counts and the committed XML together.
    EXPECT_EQ(items.size(), 2828);
    EXPECT_EQ(PhoneInventory().size(), 150);
    EXPECT_EQ(PhoneMapXml(items), Committed("sr_phone2tts.xml"));
    EXPECT_EQ(PhoneSetXml(), Committed("phone_set.xml"));
}

TEST(Dictgen, MarkedReadingsBecomeMandarinCodes) {
    const ReadingCoder coder;
    // A code of -1 means the reading has no slot; -2 is this table's own mark for a code that is
    // only checked against a lower bound. Numbering can succeed without a slot: "hm" becomes "hm5"
    // yet codes to -1. Tones 1 and 5 of "la" lie four apart, 5996 and 6000.
    const struct {
        const char* marked;
        const char* numbered;
        int code;
    } kCases[] = {
        {"lā", "la1", 5996}, {"la", "la5", 6000},   {"de", "de5", 5382}, {"lǜ", "lv4", -2}, {"ǹg", "ng4", -2},
        {"r", "r5", 6620},   {"hm", "hm5", -1},     {"ň", "n3", -1},     {"ê", "", -1},     {"ḿ", "m2", -1},
        {"āā", "", -1},      {"，", "", -1},         {"", "", -1},
    };
    for (const auto& c : kCases) {
        const QString marked = QString::fromUtf8(c.marked);
        EXPECT_EQ(ReadingCoder::Numbered(marked), QLatin1String(c.numbered)) << c.marked;
        if (c.code == -2) {
            EXPECT_GE(coder.CodeOf(marked), 5012) << c.marked;  // a slot of the Mandarin block
        } else {
            EXPECT_EQ(coder.CodeOf(marked), c.code) << c.marked;
        }
    }
}

TEST(Dictgen, SourceRecordsKeepOnlyReadableCharactersAndPhrases) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.tsv"));
    {
        // The inner scope closes the file, which flushes it before BuildRecords opens it by path.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("一\tyī yí yì\n"
                   "个\tgè gě\n"
                   "呣\tm̄ ḿ m\n"        // no Mandarin syllable at all
                   "\xF0\xA0\x80\x80\tê hē\n"  // U+20000: the first reading has no slot
                   "一个人\tyí gè rén\n"
                   "一个\tyí gè\n"
                   "一，个\tyī ， gè\n"  // punctuation has no reading
                   "个个\tgè\n"          // fewer readings than characters
                   "人一\trén yí\n"      // its first character has no record
                   "个一\tgè yī\n"       // every character keeps its default
                   "\xF0\xA0\x80\x80一\thē yí\n"
                   "no tab here\n");
    }
    std::vector<CharacterRecord> records;
    SourceReport report;
    QString error;
    ASSERT_TRUE(BuildRecords(source, &records, &report, &error)) << error.toStdString();
    EXPECT_EQ(report.characters, 4);
    EXPECT_EQ(report.characters_left_out, 1);
    // Three readings of 呣 and the ê of U+20000.
    EXPECT_EQ(report.readings_left_out, 4);
    // The seven split into 3 written, 3 left out and 1 as default; the line without a tab counts
    // nowhere. 一个人 is written although 人 has no record, since only the first character needs one.
    EXPECT_EQ(report.phrases, 7);
    EXPECT_EQ(report.phrases_written, 3);
    EXPECT_EQ(report.phrases_left_out, 3);
    EXPECT_EQ(report.phrases_as_default, 1);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].code_point, 0x4E00);
    ASSERT_EQ(records[0].phrases.size(), 2u);
    EXPECT_EQ(records[0].phrases[0].size(), 2u);  // shorter phrases first
    EXPECT_EQ(records[2].code_point, 0x20000);
    EXPECT_EQ(records[2].phrases.size(), 1u);

    // The encoded records read back through the program's own reader.
    const QString path = dir.filePath(QStringLiteral("ZhCNDictFile"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(EncodeDictionary(records));
    }
    Pdy::PdyChDictionary dictionary;
    ASSERT_EQ(dictionary.Load(path.toStdString()), 0);
    std::vector<std::string> texts;
    for (const PhoneticSymbol* reading : dictionary.ConvertCodePoints({0x4E00, 0x4E2A, 0x4E2A, 0x4E00, 0x20000, 0x5463})) {
        texts.push_back(reading->empty() ? std::string() : std::string(reading->text, reading->size));
    }
    // The first 一 takes yi2 from the phrase 一个; the second, before U+20000, matches no phrase and
    // keeps yi1. U+20000 falls to he1 because ê was dropped, and 呣 has no record, so it reads
    // empty.
    EXPECT_EQ(texts, (std::vector<std::string>{"yi2", "ge4", "ge4", "yi1", "he1", ""}));
}

// Only characters the reference reads count; the commonest disagreement leads.
TEST(Dictgen, AgreementCountsReadCharactersAndRanksDisagreements) {
    AgreementTally tally;
    // split keeps empty fields, so the double tab holds the comma's place and later syllables stay
    // aligned.
    const auto split = [](const char* text) { return QString::fromUtf8(text).split(QLatin1Char('\t')); };
    EXPECT_TRUE(tally.AddLine(QStringLiteral("行人，行"), {"xing", "ren", "", "xing"}, split("hang\tren\t\thang")));
    EXPECT_TRUE(tally.AddLine(QStringLiteral("还"), {"hai"}, split("huan")));
    EXPECT_FALSE(tally.AddLine(QStringLiteral("还是"), {"hai"}, split("hai\tshi")));  // one syllable short
    // Three characters from the first line and one from the second; the rejected line adds
    // nothing. Only 人 agrees, hence 25 %.
    EXPECT_EQ(tally.compared(), 4);
    EXPECT_EQ(tally.agreed(), 1);
    EXPECT_DOUBLE_EQ(tally.AgreementPercent(), 25.0);
    const auto top = tally.Top(10);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].character, QStringLiteral("行"));
    EXPECT_EQ(top[0].ours, "xing");
    EXPECT_EQ(top[0].reference, "hang");
    EXPECT_EQ(top[0].count, 2);
    EXPECT_EQ(tally.Top(1).size(), 1u);
}

}  // namespace
}  // namespace quorvel::dictgen
