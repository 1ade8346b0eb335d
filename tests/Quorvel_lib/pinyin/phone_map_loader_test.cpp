/*
 * Checks the loaders that fill two process-wide tables from XML: phone names with their numbers,
 * and syllables with the three phones that speak them. Tests write small UTF-16 files or use the
 * built-in resources, load them and then read the published tables. Because the tables are shared
 * by the whole program, the fixture saves them, starts from empty ones and restores them at the
 * end. Tests that change the tables without this fixture would affect each other.
 */
#include "util/pinyin/phone_map_loader.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "util/pinyin/pinyin.h"
#include "util/pinyin/pronunciation_tables.h"

namespace quorvel {
namespace {

// Loader tests replace the process-wide tables with empty ones and put the
// previous ones back afterwards, so other tests in this program are unaffected.
class PhoneMapLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The snapshot must be taken before the empty tables are published. Its pointers keep the
        // old tables alive until TearDown hands them back.
        saved_ = PronunciationTables::Instance().Read();
        PronunciationTables::Instance().PublishPhoneSet(std::make_shared<const PhoneSetTable>());
        PronunciationTables::Instance().PublishSyllableMap(std::make_shared<const SyllableMap>());
    }
    void TearDown() override {
        PronunciationTables::Instance().PublishPhoneSet(saved_.phone_set);
        PronunciationTables::Instance().PublishSyllableMap(saved_.syllable_map);
    }

    QString WriteUtf16(const QString& name, const QString& xml) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The byte order mark comes first and tells the XML reader the encoding, so most of the
        // test files need no XML declaration.
        file.write(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(xml));
        return path;
    }
    // Returns a copy, so a table fetched here does not change when a later load publishes a new
    // one.
    static PhoneSetTable PhoneSet() { return *PronunciationTables::Instance().Read().phone_set; }
    static SyllableMap Syllables() { return *PronunciationTables::Instance().Read().syllable_map; }

    QTemporaryDir dir_;
    PronunciationTables::Snapshot saved_;
};

TEST_F(PhoneMapLoaderTest, BuiltInResourcesGiveTheWholeInventoryAndMap) {
    QFile phone_set(QStringLiteral(":/dict/phone_set.xml"));
    QFile phone_map(QStringLiteral(":/dict/sr_phone2tts.xml"));
    // The map is loaded by reference and the set by pointer, which covers both ways of passing a
    // device.
    ASSERT_TRUE(LoadPhoneMap(phone_map));
    ASSERT_TRUE(LoadPhoneSet(&phone_set));
    const PhoneSetTable names = PhoneSet();
    const SyllableMap syllables = Syllables();
    EXPECT_EQ(names.size(), 150u);
    EXPECT_EQ(syllables.size(), 569u);
    EXPECT_EQ(names.at("&"), 1);
    EXPECT_EQ(names.at("-sil-"), 3);
    EXPECT_EQ(names.at("-sp-"), 4);
    EXPECT_EQ(names.at("zzzur_m"), 150);
    // The tone-1 item of a syllable wins over its later tones.
    EXPECT_EQ(syllables.at("zhuang"), (PhoneNames{"zhu", "aa_h", "ng_h"}));
    // A syllable without an initial still has three phones; its first one here is "ge".
    EXPECT_EQ(syllables.at("eng"), (PhoneNames{"ge", "el_h", "ng_h"}));
    // Adding the two counts checks in one step that neither key exists.
    EXPECT_EQ(syllables.count("ng") + syllables.count("r"), 0u);
    // Every phone the map names is in the inventory.
    for (const auto& [syllable, phones] : syllables) {
        // A name missing from the inventory would leave a syllable pointing to a phone without a
        // number.
        for (const std::string& phone : phones) {
            EXPECT_EQ(names.count(phone), 1u) << syllable << " " << phone;
        }
    }
}

TEST_F(PhoneMapLoaderTest, FirstChildIsSkippedAndFirstNameWins) {
    // The first child is passed over even though it is a phone element with a valid name. Of the
    // two entries named "a" the one with id 1 stays, and the comment between them does not disturb
    // the reading. A phone without a name is kept under the empty string, and "&amp;" is stored
    // decoded as "&".
    QFile file(WriteUtf16(QStringLiteral("set.xml"),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?>"
                                         "<phoneSet><phone name=\"skipped\" id=\"9\"/>"
                                         "<phone name=\"a\" id=\"1\"/><!-- note --><phone name=\"a\" id=\"2\"/>"
                                         "<phone id=\"3\"/><phone name=\"&amp;\" id=\"4\"/></phoneSet>")));
    ASSERT_TRUE(LoadPhoneSet(file));
    EXPECT_EQ(PhoneSet(), (PhoneSetTable{{"a", 1}, {"", 3}, {"&", 4}}));
}

TEST_F(PhoneMapLoaderTest, ItemKeysDropTheToneAndBlanks) {
    // "zh uang t1" loses its last part and then its blanks, giving "zhuang"; the t4 item leads to
    // the same key and is dropped because the first one wins. "whole" has no blank and so nothing
    // to cut. An item without "to" is stored under the empty key. The "from" text is split at its
    // blanks into three phones.
    QFile file(WriteUtf16(QStringLiteral("map.xml"),
                          QStringLiteral("<phoneMap><item to=\"zh uang t1\" from=\"zhu aa_h ng_h\"/>"
                                         "<item to=\"zh uang t4\" from=\"zhu aa_h ng_l\"/>"
                                         "<item to=\"a t1\" from=\"ga a_h a_h\"/>"
                                         "<item to=\"whole\" from=\"x y z\"/><item from=\"p q r\"/></phoneMap>")));
    ASSERT_TRUE(LoadPhoneMap(file));
    EXPECT_EQ(Syllables(), (SyllableMap{{"zhuang", {"zhu", "aa_h", "ng_h"}},
                                        {"a", {"ga", "a_h", "a_h"}},
                                        {"whole", {"x", "y", "z"}},
                                        {"", {"p", "q", "r"}}}));
}

TEST_F(PhoneMapLoaderTest, SecondLoadOnlyAddsNewNames) {
    // The empty element takes the place of the first child, which is skipped; without it the phone
    // "a" would be lost.
    QFile first(WriteUtf16(QStringLiteral("one.xml"),
                           QStringLiteral("<phoneSet><s/><phone name=\"a\" id=\"1\"/></phoneSet>")));
    QFile second(WriteUtf16(QStringLiteral("two.xml"),
                            QStringLiteral("<phoneSet><s/><phone name=\"a\" id=\"7\"/><phone name=\"b\" id=\"8\"/></phoneSet>")));
    ASSERT_TRUE(LoadPhoneSet(first));
    // The second load builds on the published table: "a" keeps 1 although the file says 7, and "b"
    // is added.
    ASSERT_TRUE(LoadPhoneSet(second));
    EXPECT_EQ(PhoneSet(), (PhoneSetTable{{"a", 1}, {"b", 8}}));
}

TEST_F(PhoneMapLoaderTest, UnreadableOrBrokenDevicesFailAndChangeNothing) {
    QFile missing(dir_.filePath(QStringLiteral("missing.xml")));
    EXPECT_FALSE(LoadPhoneSet(missing));
    EXPECT_FALSE(LoadPhoneMap(missing));
    // The text ends inside a tag, so the parser fails after the device was opened.
    QFile broken(WriteUtf16(QStringLiteral("broken.xml"), QStringLiteral("<phoneMap><item to=\"a t1\"")));
    EXPECT_FALSE(LoadPhoneMap(broken));
    // The loader opened the device itself and must close it on the failing path too.
    EXPECT_FALSE(broken.isOpen());
    // The cast gives the null its device type, so the overload taking a pointer is chosen.
    EXPECT_FALSE(LoadPhoneSet(static_cast<QFileDevice*>(nullptr)));
    // Both tables are still the empty ones from SetUp, so no failed load has published anything.
    EXPECT_TRUE(PhoneSet().empty());
    EXPECT_TRUE(Syllables().empty());
}

}  // namespace
}  // namespace quorvel
