#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>
#include <vector>

#include "models/network/bean_convert_utils.h"

namespace quorvel {
namespace {

namespace Bean = BeanConvertUtils;

QString Text(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject Latest(const QJsonObject& latest, const QJsonObject& release) {
    QJsonObject with_release = latest;
    with_release.insert("release", release);
    return QJsonObject{{"latest", with_release}, {"forced", true}};
}

TEST(ReplyParsersTest, UpdateInfo) {
    auto info = Bean::JStr2AppUpdateInfo(Text(Latest({{"build_id", 44}, {"package", "exe"}},
                                                     {{"size", 12.9}, {"url", "https://h/d/setup.zip"},
                                                      {"date", "2026-03-01"}})));
    EXPECT_EQ(info->latest.size, 12);
    EXPECT_EQ(info->latest.build_id, 44);
    EXPECT_TRUE(info->latest.forced);
    EXPECT_EQ(info->latest.url, "https://h/d/setup.exe");
    EXPECT_EQ(info->latest.date.date(), QDate(2026, 3, 1));

    info = Bean::JStr2AppUpdateInfo(Text(Latest({{"build_id", "44"}, {"package", "exe"}},
                                                {{"url", "no-dot-here"}, {"date", "01.03.2026"}})));
    EXPECT_EQ(info->latest.build_id, 0);
    EXPECT_EQ(info->latest.url, "exe");
    EXPECT_FALSE(info->latest.date.isValid());

    // The package type replaces the extension only: a signed link keeps its query and fragment.
    for (const auto& [url, rewritten] : std::vector<std::pair<QString, QString>>{
             {"https://h/d/Quorvel-1.3.0.zip?size=4096&sig=a.b", "https://h/d/Quorvel-1.3.0.exe?size=4096&sig=a.b"},
             {"https://h/d/setup.zip#v1.2", "https://h/d/setup.exe#v1.2"},
             {"https://h/d/setup.zip?t=1#v.2", "https://h/d/setup.exe?t=1#v.2"},
         }) {
        info = Bean::JStr2AppUpdateInfo(Text(Latest({{"package", "exe"}}, {{"url", url}})));
        EXPECT_EQ(info->latest.url, rewritten) << url.toStdString();
    }

    info = Bean::JStr2AppUpdateInfo(
        Text({{"latest", QJsonObject{{"build_id", 50}, {"name", "x"}}}, {"forced", true}, {"ai_tag_md5", "m"}}));
    EXPECT_FALSE(info->latest.forced);
    EXPECT_EQ(info->latest.build_id, 0);
    EXPECT_TRUE(info->latest.name.isEmpty());
    EXPECT_TRUE(info->ai_tag_md5.isEmpty());
    EXPECT_TRUE(info->ai_tag_url.isEmpty());

    info = Bean::JStr2AppUpdateInfo(Text({{"events", QJsonArray{7, QJsonObject{{"image", "i"}, {"qvp_name", "p"}}}},
                                          {"ai_tag_url", "u"}, {"ai_tag_md5", "m"}}));
    ASSERT_EQ(info->events.size(), 2);
    EXPECT_TRUE(info->events[0].image.isEmpty());
    EXPECT_EQ(info->events[1].qvp_name, "p");
    EXPECT_EQ(info->ai_tag_md5, "m");
    EXPECT_EQ(Bean::JStr2AppUpdateInfo("not json")->latest.build_id, 0);
}

// Sizes are 64-bit; a value the field cannot hold is refused, never converted.
TEST(ReplyParsersTest, SizesAndCountsOutsideTheirRangeAreRefused) {
    const struct {
        QJsonValue size;
        qint64 parsed;
    } sizes[] = {{3000000000.0, 3000000000}, {2147483648.0, 2147483648}, {-1, 0}, {1e300, 0}, {1e16, 0}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.size.toDouble());
        const auto info = Bean::JStr2AppUpdateInfo(Text(Latest({{"build_id", 1e12}}, {{"size", c.size}})));
        EXPECT_EQ(info->latest.size, c.parsed);
        EXPECT_EQ(info->latest.build_id, 0);
    }
    const auto list = Bean::JStr2MaterialDataList(Text(
        {{"sounds", QJsonArray{QJsonObject{{"beat_x", 1e10},
                                           {"metadata", QJsonObject{{"file_size", 5e9}, {"bars", -3e12},
                                                                    {"segments", QJsonArray{1, 2.5, 1e20}}}}}}}}));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]->file_size, 5000000000);
    EXPECT_EQ(list[0]->beat_x, 4);
    EXPECT_EQ(list[0]->bars, 0);
    EXPECT_EQ(list[0]->segments, QList<int>({1, 0, 0}));
}

TEST(ReplyParsersTest, Materials) {
    const auto list = Bean::JStr2MaterialDataList(Text({{"sounds", QJsonArray{
        QJsonObject{{"type", "odd"}, {"bpm", "fast"}, {"beat_x", 3.5}, {"md5", "beside"}, {"metadata", QJsonObject{}}},
        QJsonObject{{"bpm", 90.5}, {"beat_x", 3}, {"tone", "D大调"},
                    {"metadata", QJsonObject{{"segments", QJsonArray{3, "x", 5}}, {"duration", QJsonObject{}},
                                             {"md5", "m"}, {"file_size", 10}}}},
    }}}));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->type, "odd");
    EXPECT_EQ(list[0]->bpm, 120.0F);
    EXPECT_EQ(list[0]->beat_x, 4);
    EXPECT_EQ(list[0]->beat_y, 4);
    EXPECT_EQ(list[0]->tone, QString::fromUtf8("C大调"));
    EXPECT_TRUE(list[0]->md5.isEmpty());
    EXPECT_EQ(list[1]->bpm, 90.5F);
    EXPECT_EQ(list[1]->beat_x, 3);
    EXPECT_EQ(list[1]->segments, QList<int>({3, 0, 5}));
    EXPECT_EQ(list[1]->duration, 0.0F);
    EXPECT_EQ(list[1]->md5, "m");
    EXPECT_EQ(list[1]->file_size, 10);
    EXPECT_TRUE(Bean::JStr2MaterialDataList("{\"sounds\": []}").isEmpty());
    EXPECT_TRUE(Bean::JStr2MaterialDataList("oops").isEmpty());
}

TEST(ReplyParsersTest, AiTagChatAndTaskReplies) {
    auto tag = Bean::JStr2AiTagInfo(Text({{"ProduceID", 5}, {"Label", "L"}, {"Other", "x"}}));
    EXPECT_EQ(tag.size(), 2U);
    EXPECT_EQ(tag.at("ProduceID"), "");
    EXPECT_EQ(tag.at("Label"), "L");
    EXPECT_TRUE(Bean::JStr2AiTagInfo("not json").empty());

    std::shared_ptr<ChatInfo> chat;
    EXPECT_FALSE(Bean::JStr2ChatInfo(Text({{"text", "x"}}), chat));
    EXPECT_EQ(chat, nullptr);
    ASSERT_TRUE(Bean::JStr2ChatInfo(Text({{"message", "hi"}}), chat));
    EXPECT_EQ(chat->message, "hi");
    EXPECT_TRUE(chat->traceId.isEmpty() && chat->messageId.isEmpty() && chat->vtId.isEmpty());
    ASSERT_TRUE(Bean::JStr2ChatInfo(
        Text({{"message", ""}, {"metadata", QJsonObject{{"TraceId", "t"}, {"MessageId", "m"}, {"VtId", "v"}}}}), chat));
    EXPECT_EQ(chat->vtId, "v");
    ASSERT_TRUE(Bean::JStr2ChatInfo(Text({{"message", "x"}, {"metadata", "flat"}}), chat));
    EXPECT_TRUE(chat->traceId.isEmpty());

    EXPECT_EQ(Bean::JStr2TaskStatus("{}"), 404);
    EXPECT_EQ(Bean::JStr2TaskStatus("{\"status\":\"200\"}"), 404);
    EXPECT_EQ(Bean::JStr2TaskStatus("{\"status\":202}"), 202);
    EXPECT_EQ(Bean::JStr2TaskVocalsUrl(Text({{"message", QJsonObject{{"vocals_url", "v"}}}})), "v");
    EXPECT_TRUE(Bean::JStr2TaskFileUrl(Text({{"message", "flat"}})).isEmpty());
}

TEST(ReplyParsersTest, ServerList) {
    QList<std::shared_ptr<DebugServerInfo>> list;
    EXPECT_FALSE(Bean::JStr2DebugServerList(list, Text({{"other", 1}})));
    EXPECT_TRUE(Bean::JStr2DebugServerList(list, Text({{"servers", QJsonArray{}}})));
    EXPECT_TRUE(list.isEmpty());
    ASSERT_TRUE(Bean::JStr2DebugServerList(list, Text({{"servers", QJsonArray{
        QJsonObject{{"description", "only"}},
        QJsonObject{{"meta0", QJsonObject{{"endpoint", "e"}, {"types", QJsonArray{"a", 2}}}},
                    {"singers", QJsonArray{QJsonObject{{"name", "s"}, {"conf", QJsonObject{{"wave", QJsonObject{{"wave", "w"}}}}}}}}},
    }}})));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->description, "only");
    EXPECT_TRUE(list[0]->source.isEmpty());
    EXPECT_TRUE(list[0]->meta0 == nullptr && list[0]->meta1 == nullptr && list[0]->wave == nullptr);
    EXPECT_TRUE(list[0]->singers.isEmpty());
    ASSERT_NE(list[1]->meta0, nullptr);
    EXPECT_EQ(list[1]->meta0->types, QStringList({"a", ""}));
    ASSERT_EQ(list[1]->singers.size(), 1);
    ASSERT_NE(list[1]->singers[0].conf, nullptr);
    EXPECT_EQ(list[1]->singers[0].conf->wave->wave, "w");
    EXPECT_EQ(list[1]->singers[0].conf->meta0, nullptr);
    EXPECT_EQ(list[1]->singers[0].conf->meta1, nullptr);
}

}  // namespace
}  // namespace quorvel
