/*
 * Checks how singer descriptions in JSON become singer objects and how a registry then answers
 * lookups and picks fonts. Literals are turned into objects by the two helpers below, so the
 * parser is exercised without files or network. The registry test feeds parsed singers in and
 * keeps its own pointers to them, because later steps change a singer after it was registered and
 * expect the registry to see the change.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "works/singer/singer_json.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

// Malformed JSON gives a null document and therefore an empty object, so a typo in a literal shows
// up as missing fields, not as a syntax error.
QJsonObject Object(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Uses EXPECT, since gtest's ASSERT macros need a function returning void. After a failed parse
// the caller still receives whatever the pointer holds, which may be null.
std::shared_ptr<AISinger> Parse(const char* json) {
    std::shared_ptr<AISinger> singer;
    EXPECT_TRUE(ParseSingerJson(singer, Object(json))) << json;
    return singer;
}

TEST(SingerJsonTest, MinimalObjectTakesDefaults) {
    const auto singer = Parse(R"({"id": "s1", "font": "f1"})");
    ASSERT_NE(singer, nullptr);
    EXPECT_EQ(singer->id(), "s1");
    EXPECT_EQ(singer->font(), "f1");
    EXPECT_TRUE(singer->is_singing());
    EXPECT_FALSE(singer->is_rap() || singer->is_collected());
    EXPECT_EQ(singer->gender(), AISinger::kOtherGender);
    EXPECT_EQ(singer->age(), 0);
    // An absent name stays a null string while an absent introduction becomes an empty, non-null
    // one; the two cases are told apart here on purpose of the check, not interchangeable.
    EXPECT_TRUE(singer->name().isNull());
    EXPECT_TRUE(singer->introduction().isEmpty() && !singer->introduction().isNull());
    EXPECT_TRUE(singer->singing_methods().isEmpty());
    ASSERT_NE(singer->metadata(), nullptr);
    EXPECT_TRUE(singer->metadata()->code().isEmpty());
    EXPECT_TRUE(singer->metadata()->TagsText('|').isEmpty());
    EXPECT_TRUE(singer->alt_font_1().isEmpty() && singer->alt_font_4().isEmpty());
}

TEST(SingerJsonTest, RejectsObjectsWithoutIdOrFont) {
    std::shared_ptr<AISinger> untouched;
    EXPECT_FALSE(ParseSingerJson(untouched, Object(R"({"id": "s1"})")));
    EXPECT_FALSE(ParseSingerJson(untouched, Object(R"({"font": "f"})")));
    EXPECT_EQ(untouched, nullptr);
    // Only the presence of id and font is required. Values of the wrong type are accepted and read
    // as defaults, so 5 becomes an empty id and "old" becomes age 0. Gender matching is
    // case-sensitive: "female" is not "Female".
    const auto odd = Parse(R"({"id": 5, "font": true, "age": "old", "gender": "female"})");
    EXPECT_EQ(odd->id(), "");
    EXPECT_EQ(odd->age(), 0);
    EXPECT_EQ(odd->gender(), AISinger::kOtherGender);
}

TEST(SingerJsonTest, FullObject) {
    const auto singer = Parse(R"({
        "id": "s1", "font": "f1", "name": "Ann", "age": 20, "gender": "Female",
        "track_image_url": "https://cdn/x/abc.png", "track_image_original": "https://cdn/y/",
        "sample_audio_url": "https://cdn/a.mp3",
        "metadata": {
            "rap": true, "singing": false, "tags": ["x", 3, "y"], "volume": -3.5,
            "status": [{"label": "New", "location": [1]}, {"label": "Hot", "location": [4, 5, 6]}],
            "track-background": "https://cdn/bg/def.jpg",
            "track-color": {"code": "#112233"},
            "license": {"content": "c", "from": "f", "label": "l", "url": "u"},
            "style": [{"id": "m1", "name": "soft"}, {"id": "m2", "name": "loud"}]
        }})");
    EXPECT_EQ(singer->gender(), AISinger::kFemale);
    EXPECT_EQ(singer->age(), 20);
    // The id is the last path segment without its extension, so ".../abc.png" gives "abc". The
    // next URL ends in a slash and has no such segment, so it is kept whole.
    EXPECT_EQ(singer->track_image_id(), "abc");
    EXPECT_EQ(singer->original_image_id(), "https://cdn/y/");
    EXPECT_TRUE(singer->is_rap());
    EXPECT_FALSE(singer->is_singing());
    const auto& metadata = *singer->metadata();
    // The number 3 is not a string, yet it keeps its place as an empty tag, which explains the two
    // spaces between the bars.
    EXPECT_EQ(metadata.TagsText('|'), "x |  | y");
    EXPECT_EQ(metadata.volume(), -3.5f);
    ASSERT_EQ(metadata.statuses().size(), 2);
    // A location with one number falls back to (0, 0); with three, the first two are used.
    EXPECT_EQ(metadata.statuses().at(0)->location(), QPoint(0, 0));
    EXPECT_EQ(metadata.statuses().at(1)->location(), QPoint(4, 5));
    EXPECT_EQ(metadata.statuses().at(1)->label(), "Hot");
    EXPECT_EQ(metadata.track_background_id(), "def");
    EXPECT_EQ(metadata.code(), "#112233");
    EXPECT_EQ(metadata.license_url(), "u");
    ASSERT_EQ(singer->singing_methods().size(), 2);
    EXPECT_EQ(singer->singing_methods().at(1)->name(), "loud");
    EXPECT_EQ(Parse(R"({"id": "m", "font": "f", "gender": "Male"})")->gender(), AISinger::kMale);
}

TEST(SingerJsonTest, Chatters) {
    const QJsonArray array = QJsonDocument::fromJson(R"([{}, {"c1": {"name": "Bo"}}, {"c2": {"name": "Cy", "image": "i"}}])")
                                 .array();
    QList<std::shared_ptr<Chatter>> chatters;
    ParseChatters(array, chatters);
    // The empty object adds no chatter. In the others the key becomes the id and the nested object
    // supplies the rest.
    ASSERT_EQ(chatters.size(), 2);
    EXPECT_EQ(chatters.at(0)->id(), "c1");
    EXPECT_EQ(chatters.at(0)->name(), "Bo");
    EXPECT_TRUE(chatters.at(0)->image().isEmpty());
    EXPECT_EQ(chatters.at(1)->image(), "i");
}

TEST(SingerRegistryTest, LookupsAndFontFallbacks) {
    SingerRegistry registry;
    const auto plain = Parse(R"({"id": "plain", "font": "F"})");
    const auto styled = Parse(R"({"id": "styled", "font": "G", "metadata": {"rap": true,
        "style": [{"id": "m1"}, {"id": "m2"}]}})");
    registry.AppendSinger(plain);
    EXPECT_FALSE(registry.HasRapSinger());
    EXPECT_TRUE(registry.AppendSingerIfNew(styled));
    // Only the id decides whether a singer is new; the different font does not matter.
    EXPECT_FALSE(registry.AppendSingerIfNew(Parse(R"({"id": "styled", "font": "other"})")));
    EXPECT_EQ(registry.Singers().size(), 2);
    EXPECT_EQ(registry.FindSinger("styled"), styled);
    EXPECT_EQ(registry.FindSinger("Styled"), nullptr);
    EXPECT_TRUE(registry.Contains("plain"));
    EXPECT_TRUE(registry.HasRapSinger());

    // An unknown id is returned unchanged as the font, while a known singer without that
    // alternative falls back to its main font.
    EXPECT_EQ(registry.AltFont1("nobody"), "nobody");
    EXPECT_EQ(registry.AltFont2("plain"), "F");
    plain->set_alt_font_4("F4");
    EXPECT_EQ(registry.AltFont4("plain"), "F4");
    EXPECT_EQ(registry.MethodFont("nobody", "m2"), "nobody");
    EXPECT_EQ(registry.MethodFont("plain", "m2"), "F");
    // For a singer with styles the method id itself is the font, and an empty or unknown method
    // selects the first style. A third alternative font, once set, overrides even a matching
    // method.
    EXPECT_EQ(registry.MethodFont("styled", "m2"), "m2");
    EXPECT_EQ(registry.MethodFont("styled", ""), "m1");
    EXPECT_EQ(registry.MethodFont("styled", "zz"), "m1");
    styled->set_alt_font_3("F3");
    EXPECT_EQ(registry.MethodFont("styled", "m2"), "F3");
    EXPECT_EQ(AISinger::DefaultAvatarPath(), ":/img/singer/default_normal");
}

}  // namespace
}  // namespace quorvel
