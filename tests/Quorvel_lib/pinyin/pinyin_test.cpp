/*
 * Runs the built-in pronunciation data through the public conversions: text to syllables,
 * syllables to phone names and ids, and characters straight to ids. The fixture loads the shared
 * tables once and the tests then only read them, so their order does not matter. The last test
 * goes below the conversions and compares the dictionary's entries with the symbol table.
 */
#include "util/pinyin/pinyin.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/pinyin/pdy_ch_dictionary.h"

namespace quorvel {
namespace {

using Syllables = std::vector<std::string>;

// Conversions against the built-in data, loaded once as at start-up.
class PinyinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadPronunciationTables(); }
};

// The list has one entry per character, and a character without a reading keeps its place as an
// empty string: the four characters of "啦 1," give four entries.
TEST_F(PinyinTest, TextReadsCharactersInTheirPhrases) {
    const struct {
        const char* text;
        Syllables expected;
    } kCases[] = {
        {"", {}},
        {"一", {"yi"}},
        {"一个", {"yi", "ge"}},
        {"la", {"", ""}},
        {"啦 1,", {"la", "", "", ""}},
        {"\xF0\xA0\x85\xA4", {"xi"}},  // U+20164 takes two UTF-16 units but one entry
        {"\xF0\xA0\x80\x80", {"he"}},  // U+20000, a rare character of the older source
        // Alone, a character takes its most used reading; a phrase gives the others.
        {"行", {"xing"}},
        {"行走", {"xing", "zou"}},
        {"银行", {"yin", "hang"}},
        {"行人", {"xing", "ren"}},
        {"一行白鹭", {"yi", "hang", "bai", "lu"}},
        {"还", {"hai"}},
        {"还是", {"hai", "shi"}},
        {"还书", {"huan", "shu"}},
        {"重", {"zhong"}},
        {"重新", {"chong", "xin"}},
        {"重要", {"zhong", "yao"}},
        {"重来", {"chong", "lai"}},
        {"落下", {"luo", "xia"}},
        {"落花", {"luo", "hua"}},
        {"露", {"lu"}},
        {"弹琴", {"tan", "qin"}},
        {"曾", {"ceng"}},
        {"都", {"dou"}},
        {"首都", {"shou", "du"}},
        {"绿", {"lv"}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(TextToPinyinList(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST_F(PinyinTest, FirstCharacterIsReadInContext) {
    EXPECT_EQ(HanziToPinyin(QString()), "");
    EXPECT_EQ(HanziToPinyin(QStringLiteral("la")), "");
    EXPECT_EQ(HanziToPinyin(QStringLiteral("行")), "xing");
    // The second character decides the reading of the first: 行列 gives hang, 行走 gives xing.
    EXPECT_EQ(HanziToPinyin(QStringLiteral("行列")), "hang");
    EXPECT_EQ(HanziToPinyin(QStringLiteral("行走")), "xing");
}

// A syllable must match exactly: a tone digit, a capital or a leading space gives three zeros. A
// plain final fills two places, so la is 73 and then 17 twice.
TEST_F(PinyinTest, SyllablesGiveTheirPhoneIds) {
    const struct {
        const char* syllable;
        PhoneIds expected;
    } kCases[] = {
        {"la", {73, 17, 17}},   {"a", {48, 17, 17}},    {"shen", {106, 36, 86}}, {"zhuang", {132, 8, 82}},
        {"zi", {130, 59, 59}},  {"zhi", {131, 56, 56}}, {"yu", {129, 122, 122}}, {"jiu", {68, 93, 118}},
        {"la1", {0, 0, 0}},     {"La", {0, 0, 0}},      {"ng", {0, 0, 0}},       {"r", {0, 0, 0}},
        {"", {0, 0, 0}},        {" la", {0, 0, 0}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(PinyinToPhoneIds(QString::fromUtf8(c.syllable)), c.expected) << c.syllable;
    }
    EXPECT_EQ(PinyinToPhoneNames("zhuang"), (PhoneNames{"zhu", "aa_h", "ng_h"}));
    EXPECT_EQ(PinyinToPhoneNames("xyz"), PhoneNames{});
    // An unknown name and an empty one give 0 in their own place and leave the 3 before them
    // alone.
    EXPECT_EQ(PhoneNamesToIds({"-sil-", "nope", ""}), (PhoneIds{3, 0, 0}));
}

TEST_F(PinyinTest, CharactersGiveThePhoneIdsOfTheirSyllable) {
    EXPECT_EQ(HanziToPhoneIds(QStringLiteral("啦")), (PhoneIds{73, 17, 17}));
    EXPECT_EQ(HanziToPhoneIds(QStringLiteral("庄子")), PinyinToPhoneIds(QStringLiteral("zhuang")));
    EXPECT_EQ(HanziToPhoneIds(QString()), (PhoneIds{0, 0, 0}));
    EXPECT_EQ(HanziToPhoneIds(QStringLiteral("x")), (PhoneIds{0, 0, 0}));
}

TEST_F(PinyinTest, BuiltInDictionaryUsesOnlyMandarinReadings) {
    const auto dictionary = PronunciationTables::Instance().Read().dictionary;
    EXPECT_GT(dictionary->EntryCount(), 20000u);
    const PhoneticSymbolTable& table = PhoneticSymbolTable::Instance();
    for (std::int32_t c = 0x4E00; c <= 0x9FFF; ++c) {
        const PhoneticSymbol* reading = dictionary->ConvertCodePoints({c})[0];
        // Readings are compared by address. A character without a reading points at one shared
        // empty slot.
        if (reading == dictionary->EmptyReading()) {
            continue;
        }
        // Address order stands for code order here. The upper bound is strict, so the last used
        // slot is no valid reading either.
        ASSERT_GE(reading, table.Slot(PhoneticSymbolTable::kMandarinFirstCode)) << c;
        ASSERT_LT(reading, table.Slot(PhoneticSymbolTable::kMandarinEndCode - 1)) << c;
        ASSERT_NE(reading->text[reading->size - 1], '6') << c;
    }
}

}  // namespace
}  // namespace quorvel
