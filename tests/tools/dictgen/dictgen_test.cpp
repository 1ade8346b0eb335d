#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "phone_rule.h"
#include "pinyin_source.h"
#include "util/pinyin/pdy_ch_dictionary.h"

namespace quorvel::dictgen {
namespace {

QByteArray Committed(const char* name) {
    QFile file(QStringLiteral(PINYIN_DICT_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TEST(Dictgen, CommittedPhoneFilesMatchTheRule) {
    const QList<PhoneMapItem> items = PhoneMapItems();
    EXPECT_EQ(items.size(), 2828);
    EXPECT_EQ(PhoneInventory().size(), 150);
    EXPECT_EQ(PhoneMapXml(items), Committed("sr_phone2tts.xml"));
    EXPECT_EQ(PhoneSetXml(), Committed("phone_set.xml"));
}

TEST(Dictgen, MarkedReadingsBecomeMandarinCodes) {
    const ReadingCoder coder;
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
    const QString characters = dir.filePath(QStringLiteral("dict-zi.js"));
    const QString phrases = dir.filePath(QStringLiteral("phrases-dict.js"));
    {
        QFile file(characters);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("var dict = [];\n"
                   "dict[0x4e00] = \"yī\"; /* 一 */\n"
                   "dict[0x4e2a] = \"gè,gě\";\n"
                   "dict[0x5463] = \"m̄,ḿ,m\";\n"  // no Mandarin syllable at all
                   "dict[0x20000] = \"ê,hē\";\n"   // the first reading has no slot
                   "module.exports = dict;\n");
    }
    {
        QFile file(phrases);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("module.exports = {\n"
                   "\"一个人\": [[\"yī\"], [\"gè\"], [\"rén\"]],\n"
                   "\"一个\": [[\"yí\"], [\"gè\"]],\n"
                   "\"一，个\": [[\"yī\"], [\"，\"], [\"gè\"]],\n"  // punctuation has no reading
                   "\"个个\": [[\"gè\"]],\n"                          // fewer readings than characters
                   "\"呣一\": [[\"ḿ\"], [\"yī\"]],\n"                // its first character is left out
                   "\"个一\": [[\"gě\"], [\"yī\"]],\n"
                   "\"个一\": [[\"gè\"], [\"yí\"]],\n"                // defined twice: the last readings count
                   "};\n");
    }
    std::vector<CharacterRecord> records;
    SourceReport report;
    QString error;
    ASSERT_TRUE(BuildRecords(characters, phrases, &records, &report, &error)) << error.toStdString();
    EXPECT_EQ(report.characters, 4);
    EXPECT_EQ(report.characters_left_out, 1);
    EXPECT_EQ(report.readings_left_out, 4);
    EXPECT_EQ(report.phrases, 7);
    EXPECT_EQ(report.phrases_written, 3);
    EXPECT_EQ(report.phrases_left_out, 3);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].code_point, 0x4E00);
    ASSERT_EQ(records[0].phrases.size(), 2u);
    EXPECT_EQ(records[0].phrases[0].size(), 2u);  // shorter phrases first
    EXPECT_EQ(records[2].code_point, 0x20000);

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
    EXPECT_EQ(texts, (std::vector<std::string>{"yi2", "ge4", "ge4", "yi2", "he1", ""}));
}

}  // namespace
}  // namespace quorvel::dictgen
