/*
 * Checks the dictionary that turns Chinese characters into readings with tones. Tests build a file
 * with DictionaryBytes, load it and convert code points; the result has one reading per character,
 * taken from a matching phrase or else from the character's own entry. Damaged files must report
 * the bad code and still keep what was read before it. The last test does the same with the
 * dictionary built into the program.
 */
#include "util/pinyin/pdy_ch_dictionary.h"

#include <fstream>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utf8.h>

#include "dictionary_bytes.h"

namespace quorvel::Pdy {
namespace {

using quorvel::testing::DictionaryBytes;

// Codes are positions in the table of readings; the names give the text expected at each, such as
// "la1" at 5996.
constexpr std::uint16_t kLa1 = 5996;
constexpr std::uint16_t kLa4 = 5999;
constexpr std::uint16_t kDe5 = 5382;
constexpr std::uint16_t kA1 = 5012;

// A null pointer and an empty slot both become "", so tests that must tell an unknown character
// from an empty reading compare pointers instead.
std::string TextOf(const PhoneticSymbol* reading) {
    return reading != nullptr && !reading->empty() ? std::string(reading->text, reading->size) : std::string();
}

std::vector<std::string> Texts(const std::vector<const PhoneticSymbol*>& readings) {
    std::vector<std::string> texts;
    for (const PhoneticSymbol* reading : readings) {
        texts.push_back(TextOf(reading));
    }
    return texts;
}

class PdyChDictionaryTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes) {
        // The counter gives every file a new name, so a second load in a test never meets the
        // first file's bytes.
        const std::string path = dir_.filePath(QStringLiteral("dict_%1").arg(++files_)).toStdString();
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before its path is used.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<std::string> Convert(const std::vector<std::int32_t>& code_points) const {
        return Texts(dictionary_.ConvertCodePoints(code_points));
    }

    QTemporaryDir dir_;
    int files_ = 0;
    PdyChDictionary dictionary_;
};

TEST_F(PdyChDictionaryTest, RecordCutShortReportsTheCodeAndKeepsEarlierRecords) {
    const DictionaryBytes two_records = DictionaryBytes().Entry(0x4E00, kLa1).Entry(0x4E01, kDe5, {{{0x4E01, kA1}, {0x4E00, kLa4}}});
    ::testing::internal::CaptureStderr();
    // One byte cannot fill a 16-bit unit, so a third record begins but cannot be read. The load
    // fails with the code 65535, while both complete records stay in use.
    EXPECT_EQ(dictionary_.Load(Write(two_records.bytes() + std::string(1, '\x20'))), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Corrupted dictionary (phonetic symbol code out of range): 65535 at line 270\n");
    // The first character has no phrase and reads "la1". The next two match the phrase of U+4E01
    // and read "a1", "la4". The last stands alone and falls back to "de5".
    EXPECT_EQ(Convert({0x4E00, 0x4E01, 0x4E00, 0x4E01}), (std::vector<std::string>{"la1", "a1", "la4", "de5"}));

    // The same records without the stray byte load silently.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dictionary_.Load(Write(two_records.bytes())), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dictionary_.EntryCount(), 2u);
}

TEST_F(PdyChDictionaryTest, CorruptPhraseElementKeepsNewReadingAndPreviousPhrases) {
    DictionaryBytes bytes;
    bytes.Entry(0x4E00, kLa1, {{{0x4E00, kA1}, {0x4E8C, kDe5}}});
    // The character again, with a new reading and a phrase whose second reading is out of range.
    bytes.Code(0x4E00).U16(kLa4).U16(1).U16(2).Code(0x4E00).U16(kA1).Code(0x4E09).U16(8000);
    ::testing::internal::CaptureStderr();
    // Valid codes end at 7999, so 8000 is the first one refused.
    EXPECT_EQ(dictionary_.Load(Write(bytes.bytes())), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Corrupted dictionary (phonetic symbol code out of range): 8000 at line 330\n");
    // The new default reading was taken over before the phrase failed.
    EXPECT_EQ(Convert({0x4E00}), std::vector<std::string>{"la4"});
    // The phrase list is replaced only by a complete one, so the phrase from the first record
    // still matches.
    EXPECT_EQ(Convert({0x4E00, 0x4E8C}), (std::vector<std::string>{"a1", "de5"}));
}

TEST_F(PdyChDictionaryTest, LastCodeIsAcceptedAndLoadEmptiesFirst) {
    ASSERT_EQ(dictionary_.Load(Write(DictionaryBytes().Entry(0x41, kLa1).bytes())), 0);
    // 7999 is the highest code that loads. The second load starts from nothing, so it does not add
    // to the first.
    ASSERT_EQ(dictionary_.Load(Write(DictionaryBytes().Entry(0x42, 7999).bytes())), 0);
    // 'A' is gone; 'B' has a reading whose slot is empty.
    EXPECT_EQ(dictionary_.ConvertCodePoints({0x41})[0], dictionary_.EmptyReading());
    const PhoneticSymbol* b = dictionary_.ConvertCodePoints({0x42})[0];
    EXPECT_NE(b, dictionary_.EmptyReading());
    EXPECT_TRUE(b->empty());
}

TEST_F(PdyChDictionaryTest, MissingFileLeavesTheDictionaryEmpty) {
    ASSERT_EQ(dictionary_.Load(Write(DictionaryBytes().Entry(0x4E00, kLa1).bytes())), 0);
    // The old entries are dropped before the file is opened, so a failed load does not bring them
    // back.
    EXPECT_EQ(dictionary_.Load(dir_.filePath(QStringLiteral("absent")).toStdString()), -1);
    EXPECT_EQ(dictionary_.EntryCount(), 0u);
    EXPECT_EQ(dictionary_.ParseFile(dir_.filePath(QStringLiteral("absent")).toStdString()), -1);
}

TEST_F(PdyChDictionaryTest, EscapedCodesReachBothTables) {
    DictionaryBytes bytes;
    // Codes above U+FFFF are written split, both for the character and inside its phrase, so the
    // two places must decode them alike.
    bytes.Entry(0x20000, kLa1, {{{0x20000, kA1}, {0x20001, kDe5}}});
    // This code would fit in one unit; in its split form it must still lead to the same entry as a
    // plain U+4E00.
    bytes.Code(0x4E00, /*escape=*/true).U16(kLa4).U16(0);
    ASSERT_EQ(dictionary_.Load(Write(bytes.bytes())), 0);
    EXPECT_EQ(Convert({0x20000}), std::vector<std::string>{"la1"});
    EXPECT_EQ(Convert({0x20000, 0x20001}), (std::vector<std::string>{"a1", "de5"}));
    EXPECT_EQ(Convert({0x4E00}), std::vector<std::string>{"la4"});
    // Unknown characters above U+FFFF take one position each and are not added.
    EXPECT_EQ(Convert({0x20002, 0x4E00}), (std::vector<std::string>{"", "la4"}));
    // The lookups of an unknown character above must not have grown the table past the two loaded
    // entries.
    EXPECT_EQ(dictionary_.EntryCount(), 2u);
}

TEST_F(PdyChDictionaryTest, LongestPhraseWinsAndTheFirstOfEqualLength) {
    // U+4E00 has: a three-element phrase, two two-element phrases with the same
    // characters, and a longer phrase than any input below.
    DictionaryBytes bytes;
    bytes.Entry(0x4E00, kLa1,
                {{{0x4E00, kA1}, {0x4E01, kA1}},
                 {{0x4E00, kDe5}, {0x4E01, kDe5}},
                 {{0x4E00, kLa4}, {0x4E01, kLa4}, {0x4E02, kLa4}},
                 {{0x4E00, kDe5}, {0x4E01, kDe5}, {0x4E02, kDe5}, {0x4E03, kDe5}, {0x4E04, kDe5}}});
    // These entries give the later characters readings of their own, while U+4E03 and U+4E04 occur
    // only inside a phrase.
    bytes.Entry(0x4E01, kDe5).Entry(0x4E02, kA1);
    ASSERT_EQ(dictionary_.Load(Write(bytes.bytes())), 0);
    // For the four-character input the three-element phrase wins over both pairs, and U+4E03,
    // without an entry, stays empty. The five-element phrase needs more text than is left. U+4E00
    // followed by U+4E02 matches no phrase, so both use their defaults. In the last input matching
    // goes on after the pair, and the final U+4E00 stands alone.
    const struct {
        std::vector<std::int32_t> input;
        std::vector<std::string> expected;
    } kCases[] = {
        {{}, {}},
        {{0x4E00}, {"la1"}},
        {{0x4E00, 0x4E01}, {"a1", "a1"}},
        {{0x4E00, 0x4E01, 0x4E02}, {"la4", "la4", "la4"}},
        {{0x4E00, 0x4E01, 0x4E02, 0x4E03}, {"la4", "la4", "la4", ""}},
        {{0x4E00, 0x4E02}, {"la1", "a1"}},
        {{0x61, 0x4E00, 0x4E01, 0x4E00}, {"", "a1", "a1", "la1"}},
    };
    for (const auto& c : kCases) {
        // The input length tells the rows apart only roughly, as two of them have four characters
        // and two have two.
        EXPECT_EQ(Convert(c.input), c.expected) << c.input.size();
    }
}

TEST_F(PdyChDictionaryTest, OneElementPhraseAlwaysMatchesAndAnEmptyOneNever) {
    DictionaryBytes bytes;
    // Two phrases follow the default reading: one of length 0 and one holding just the character
    // itself. The second replaces "la1" with "de5" even for a single character; the empty one must
    // neither match nor stall the conversion.
    bytes.Code(0x4E00).U16(kLa1).U16(2).U16(0).U16(1).Code(0x4E00).U16(kDe5);
    ASSERT_EQ(dictionary_.Load(Write(bytes.bytes())), 0);
    EXPECT_EQ(Convert({0x4E00, 0x4E01}), (std::vector<std::string>{"de5", ""}));
}

TEST_F(PdyChDictionaryTest, ConvertDecodesUtf8AndRejectsMalformedText) {
    ASSERT_EQ(dictionary_.Load(Write(DictionaryBytes().Entry(0x4E00, kLa1).bytes())), 0);
    // The text is three characters in eight bytes: U+4E00 in three, "x" in one and U+20000 in
    // four. The result counts characters, not bytes.
    EXPECT_EQ(Texts(dictionary_.Convert("\xE4\xB8\x80x\xF0\xA0\x80\x80")), (std::vector<std::string>{"la1", "", ""}));
    EXPECT_TRUE(dictionary_.Convert("").empty());
    // Text that ends inside a character and a byte that can never start one are told apart by the
    // exception type.
    EXPECT_THROW(dictionary_.Convert("\xE4\xB8"), utf8::not_enough_room);
    EXPECT_THROW(dictionary_.Convert("\xFF"), utf8::invalid_utf8);
}

// The readings the built-in data gives, with their tones: a phrase replaces the
// default reading of every character it covers, and text without entries reads
// as empty slots, one per character.
TEST_F(PdyChDictionaryTest, BuiltInDataReadsCharactersInTheirPhrases) {
    // The data is compiled in as a Qt resource and is copied to a real file first, because Load
    // takes a path.
    QFile resource(QStringLiteral(":/dict/ZhCNDictFile"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    ASSERT_EQ(dictionary_.Load(Write(resource.readAll().toStdString())), 0);
    // U+4E00 reads "yi1" alone but "yi2" before U+4E2A, whose own reading also changes from "ge4"
    // to "ge5" in that phrase.
    const struct {
        std::vector<std::int32_t> text;
        std::vector<std::string> readings;
    } kCases[] = {
        {{}, {}},
        {{0x4E00}, {"yi1"}},
        {{0x4E00, 0x4E2A}, {"yi2", "ge5"}},
        {{0x4E2A, 0x4E00}, {"ge4", "yi1"}},  // the phrase matches only from its first character
        {{'a', '1', ' ', ','}, {"", "", "", ""}},
        {{0x1F3B5}, {""}},  // above U+FFFF without an entry: one empty slot
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Convert(c.text), c.readings) << c.readings.size();
    }
    // The phrase reading is the table's slot 7205 itself.
    EXPECT_EQ(dictionary_.ConvertCodePoints({0x4E00, 0x4E2A}).front(), PhoneticSymbolTable::Instance().Slot(7205));
}

}  // namespace
}  // namespace quorvel::Pdy
