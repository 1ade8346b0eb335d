#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>

#include "../core/support/core_test_support.h"
#include "default_routes.h"
#include "models/network/app_update_info.h"
#include "models/network/chat_info.h"
#include "models/network/debug_server_info.h"
#include "models/network/http/http_limits.h"
#include "models/network/material_data.h"
#include "models/provider/model_provider.h"
#include "network_test_support.h"
#include "singer_catalogue.h"
#include "util/file_util.h"
#include "util/singleton.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_json.h"

namespace quorvel {
namespace {

using test::Script;
using test::StandinScope;

class ContentCallsTest : public ::testing::Test {
protected:
    // The count is a running total for the whole test: a third request waits for 3, not for 1
    // more.
    bool AwaitReplies(int count) { return test::AwaitReplies(replies_, count); }
    // A body that is not a JSON object gives an empty object, so a comparison fails instead of the
    // test crashing.
    static QJsonObject BodyOf(const QJsonObject& request) {
        return QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
    }

    // Built before the test body's StandinScope and destroyed after it, so replies that arrive
    // while the server goes down still find their recorder.
    test::ReplyRecorder replies_;
};

TEST_F(ContentCallsTest, UpdateCheck) {
    StandinScope scope(Script("/version/update", {QJsonObject{{"status", 500}, {"body", "down"}},
                                                  QJsonObject{{"body", "<html>"}}}));
    ASSERT_TRUE(scope.Started());
    test::LogWatch log;
    // Waiting for each reply before the next request keeps the scripted answers in step: first the
    // 500, then the text that is not JSON, then the usual answer.
    for (int i = 1; i <= 3; ++i) {
        emit Bus()->SnReqCheckUpdateVersionByNet();
        ASSERT_TRUE(AwaitReplies(i));
    }
    // A reply that cannot be parsed still counts as a success here, but carries an empty record
    // with build id 0; a failed transfer is what gives UpdateFail.
    EXPECT_EQ(replies_.Order(), QStringList({"UpdateFail", "UpdateSuccess", "UpdateSuccess"}));
    EXPECT_EQ(replies_.Of("UpdateFail").value(0).value(0).toString(), QString::fromUtf8("无法获取升级信息"));
    EXPECT_TRUE(log.Text().contains("CHECK_VERSION failed: code=500 err=")) << qPrintable(log.Text());
    const auto garbled = replies_.Of("UpdateSuccess").value(0).value(0).value<std::shared_ptr<AppUpdateInfo>>();
    ASSERT_NE(garbled, nullptr);
    EXPECT_EQ(garbled->latest.build_id, 0);
    const auto usual = replies_.Of("UpdateSuccess").value(1).value(0).value<std::shared_ptr<AppUpdateInfo>>();
    ASSERT_NE(usual, nullptr);
    EXPECT_LE(usual->latest.build_id, 43);
    EXPECT_TRUE(usual->latest.url.endsWith("/Quorvel-1.2.5.zip?size=4096")) << qPrintable(usual->latest.url);
    EXPECT_EQ(standin::RecordedHeader(scope.standin().RequestsTo("/version/update").value(0), "PartnerId"), "123");

    // The news: three pictures, the second event with a package of the MD5 it announces.
    ASSERT_EQ(usual->events.size(), 3);
    const AppEventInfo& news = usual->events[1];
    EXPECT_EQ(news.qvp_name, QString::fromUtf8("春日新歌"));
    QTemporaryDir dir;
    for (const QString& url : {usual->events[0].image, news.qvp_uri}) {
        // The target name is taken from the URL, which is why the files are looked up below as
        // banner-1.svg and spring.zip.
        emit Bus()->SnReqDownloadFileByNet(url, dir.filePath(FileUtil::FileNameFromPath(url)),
                                           NetworkProvider::kDownloadEventProject, url);
    }
    // Waits for two successes by name and not by total, since the downloads run together and may
    // end in either order.
    ASSERT_TRUE(test::WaitUntil([this] { return replies_.Of("DownloadSuccess").size() == 2; }, 15000));
    EXPECT_TRUE(test::ReadAll(dir.filePath("banner-1.svg")).startsWith("<svg"));
    EXPECT_EQ(FileUtil::FileMd5(dir.filePath("spring.zip")), news.qvp_md5);
}

TEST_F(ContentCallsTest, ChatCarriesItsSubPartnerAndTheMessage) {
    // The scripted answer has no message field, so the first request ends in the parse failure and
    // the second gets the usual reply.
    StandinScope scope(Script("/chatter/chat", {QJsonObject{{"body", QJsonObject{{"text", "no message"}}}}}));
    ASSERT_TRUE(scope.Started());
    emit Bus()->SnReqChatGetReplyByNet("font", ChatRequestInfo{"Bo", QString::fromUtf8("你好")});
    ASSERT_TRUE(AwaitReplies(1));
    emit Bus()->SnReqChatGetReplyByNet("font", ChatRequestInfo{"Bo", "again"});
    ASSERT_TRUE(AwaitReplies(2));
    EXPECT_EQ(replies_.Of("ChatFail").value(0).value(0).toString(), QString::fromUtf8("解析对话失败，请稍后重试~"));
    const auto chat = replies_.Of("ChatSuccess").value(0).value(0).value<std::shared_ptr<ChatInfo>>();
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(chat->message.isEmpty());
    EXPECT_EQ(chat->vtId, "standin-vt");
    const QJsonObject post = scope.standin().RequestsTo("/chatter/chat").value(0);
    EXPECT_EQ(standin::RecordedHeader(post, "SubPartnerId"), "Chat");
    EXPECT_EQ(standin::RecordedHeader(post, "PartnerId"), "123");
    // The whole object is compared, so an extra field in the request would fail this too. The
    // request checked is the first one, which was sent correctly although its answer could not be
    // used.
    EXPECT_EQ(BodyOf(post), QJsonObject({{"chatter", "Bo"}, {"text", QString::fromUtf8("你好")}}));
}

// The chat's reply has a deadline (capped short here): past it the call fails
// once, with a text that says what happened.
TEST_F(ContentCallsTest, AChatReplyPastItsDeadlineFailsSayingSo) {
    // The destructor puts the cap back to 0 even when an ASSERT leaves the test early, so the 300
    // ms do not reach the tests that follow.
    struct ShortDeadlines {
        ShortDeadlines() { HttpLimits::CapTimeoutsForTests(300); }
        ~ShortDeadlines() { HttpLimits::CapTimeoutsForTests(0); }
    } short_deadlines;
    // The answer comes after 1500 ms, five times the capped deadline of 300 ms.
    StandinScope scope(Script("/chatter/chat", {QJsonObject{{"delay_ms", 1500}}}));
    ASSERT_TRUE(scope.Started());
    emit Bus()->SnReqChatGetReplyByNet("font", ChatRequestInfo{"Bo", "ni hao"});
    ASSERT_TRUE(AwaitReplies(1));
    // Waits past the moment the late answer is due; the order checked next would show a second
    // reply if it were still delivered.
    test::WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(replies_.Order(), QStringList({"ChatFail"}));
    EXPECT_EQ(replies_.Of("ChatFail").value(0).value(0).toString(), QString::fromUtf8("对方回复超时，请稍后重试~"));
}

// A reply past the size limit is cut off; the chat says so in words, not with
// the transport's text and the address.
TEST_F(ContentCallsTest, AnOversizedChatReplyFailsSayingSo) {
    // 9 * 1024 * 1024 is 9437184 bytes of body.
    StandinScope scope(Script("/chatter/chat", {QJsonObject{{"body_bytes", 9 * 1024 * 1024}}}));
    ASSERT_TRUE(scope.Started());
    emit Bus()->SnReqChatGetReplyByNet("font", ChatRequestInfo{"Bo", "ni hao"});
    ASSERT_TRUE(AwaitReplies(1));
    EXPECT_EQ(replies_.Order(), QStringList({"ChatFail"}));
    EXPECT_EQ(replies_.Of("ChatFail").value(0).value(0).toString(), QString::fromUtf8("回复内容过长，无法显示"));
}

TEST_F(ContentCallsTest, AiTagGenerateAndSubmit) {
    // The first scripted body lacks ProduceID and gives the one failure. The second holds it as a
    // number instead of a text and still counts as a success, so two successes come out of three
    // requests.
    StandinScope scope(Script("/tag/generate", {QJsonObject{{"body", QJsonObject{{"Label", "x"}}}},
                                                QJsonObject{{"body", QJsonObject{{"ProduceID", 7}}}}}));
    ASSERT_TRUE(scope.Started());
    for (int i = 1; i <= 3; ++i) {
        emit Bus()->SnReqGetAiTagInfo();
        ASSERT_TRUE(AwaitReplies(i));
    }
    EXPECT_EQ(replies_.Of("TagFail").value(0).value(0).toString(), QString::fromUtf8("无法找到ProduceID"));
    ASSERT_EQ(replies_.Of("TagSuccess").size(), 2);
    EXPECT_EQ(replies_.Of("TagSuccess").value(0).value(0).toString(), "");
    EXPECT_EQ(replies_.Of("TagSuccess").value(1).value(0).toString(), standin::kProduceId);

    emit Bus()->SnReqSubmitAiTagInfo(standin::kProduceId, false, QString::fromUtf8("歌词"), true);
    ASSERT_TRUE(AwaitReplies(4));
    // The reply's second argument repeats the last argument of the request: true here, false in
    // the failed submit below.
    EXPECT_EQ(replies_.Of("SubmitSuccess").value(0).value(1), true);
    const QJsonObject submit = scope.standin().RequestsTo("/tag/submit").value(0);
    // Compared as raw text, so the space after the colon is part of the check; parsing the body
    // would hide it.
    EXPECT_TRUE(submit.value("body").toString().contains("\"explicit\": false"));
    EXPECT_EQ(BodyOf(submit).value("aigc_id").toString(), standin::kProduceId);
    EXPECT_EQ(BodyOf(submit).value("lyrics").toString(), QString::fromUtf8("歌词"));

    // With the server stopped there is no HTTP answer at all, a different failure from a 500, and
    // it still has to come back as one SubmitFail.
    scope.standin().Stop();
    emit Bus()->SnReqSubmitAiTagInfo("id", true, "l", false);
    ASSERT_TRUE(AwaitReplies(5));
    EXPECT_EQ(replies_.Of("SubmitFail").value(0).value(1), false);
}

TEST_F(ContentCallsTest, TheCatalogueReachesAGuiThreadReceiver) {
    // A well-formed answer with an empty list is reported as a failure, not as a success without
    // entries.
    StandinScope scope(Script("/union/sounds", {QJsonObject{{"body", QJsonObject{{"sounds", QJsonArray{}}}}}}));
    ASSERT_TRUE(scope.Started());
    emit Bus()->SnReqMaterialData("");
    ASSERT_TRUE(AwaitReplies(1));
    EXPECT_EQ(replies_.Of("MaterialFail").value(0).value(0).toString(), QString::fromUtf8("素材列表加载失败，请稍后重试"));
    emit Bus()->SnReqMaterialData("");
    ASSERT_TRUE(AwaitReplies(2));
    const auto list = replies_.Of("MaterialSuccess").value(0).value(0).value<QList<std::shared_ptr<MaterialData>>>();
    // Guards the indexing below, which reads up to list[2].
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0]->type, "beat");
    EXPECT_EQ(list[2]->segments, QList<int>({3, 4, 5}));
    const QJsonObject request = scope.standin().RequestsTo("/union/sounds").value(0);
    EXPECT_EQ(request.value("query").toString(), "type=");
}

// A server error reaches the person in words; the transfer's own text, with the
// address and the server's answer, only reaches the log.
TEST_F(ContentCallsTest, EveryFailedCallSaysWhatFailedInWordsAndLogsTheTransfer) {
    QTemporaryDir dir;
    const QString take = dir.filePath("take.wav");
    {
        QFile file(take);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(64, 'w')) == 64);
    }
    const struct {
        const char* name;
        // May begin with a method: the two job cases share the path /utils/ and are told apart by
        // GET and POST.
        const char* path;  // what the stand-in fails
        // Takes the server's address because the upload request wants a full URL; the other cases
        // ignore it.
        std::function<void(const QString& base)> request;
        const char* signal;
        // 0 for all cases but the job status, whose signal has the text in second place.
        int text_at;  // the text's place among the signal's arguments
        const char* words;
    } cases[] = {
        {"material list", "/union/sounds", [](const QString&) { emit Bus()->SnReqMaterialData(""); }, "MaterialFail", 0,
         "素材列表加载失败，请检查您的网络"},
        {"QR key", "/openapi/music/basic/user/oauth2/qrcodekey/get/v2",
         [](const QString&) { emit Bus()->SnReqCorvaneGetQRCodeByNet("temp"); }, "QrFail", 0, "获取失败，请检查您的网络"},
        {"chat", "/chatter/chat",
         [](const QString&) { emit Bus()->SnReqChatGetReplyByNet("font", ChatRequestInfo{"Bo", "hi"}); }, "ChatFail",
         0, "发送失败，请检查您的网络后重试~"},
        {"label id", "/tag/generate", [](const QString&) { emit Bus()->SnReqGetAiTagInfo(); }, "TagFail", 0,
         "获取导出ID失败"},
        {"label submit", "/tag/submit",
         [](const QString&) { emit Bus()->SnReqSubmitAiTagInfo("id", true, "l", false); }, "SubmitFail", 0,
         "导出信息提交失败"},
        {"job status", "GET /utils/",
         [](const QString&) { emit Bus()->SnReqCheckTaskStatus("h", true, "wavsplit", "mp3"); }, "TaskStatusFail", 1,
         "检查状态失败"},
        {"job upload", "POST /utils/",
         [&take](const QString& base) {
             emit Bus()->SnReqUploadFileByNet(base + "/utils/", take, NetworkProvider::kUploadWavSplit, "h");
         },
         "UploadFail", 0, "上传文件失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Server, recorder and log are new for each case, so a signal or log line left by an
        // earlier case cannot satisfy this one.
        StandinScope scope(Script(c.path, {QJsonObject{{"status", 500}, {"body", "Server Error"}}}));
        ASSERT_TRUE(scope.Started());
        test::ReplyRecorder replies;
        test::LogWatch log;
        c.request(scope.standin().BaseUrl());
        // Waits for the named signal and not for a count, so a wrong signal ends in a timeout
        // whose message lists what did arrive.
        ASSERT_TRUE(test::WaitUntil([&] { return !replies.Of(c.signal).isEmpty(); }, 10000))
            << replies.Order().join(' ').toStdString();
        const QString text = replies.Of(c.signal).value(0).value(c.text_at).toString();
        EXPECT_EQ(text, QString::fromUtf8(c.words));
        // "server replied" belongs to Qt's own error text for a transfer. It is looked for in the
        // log, while the exact comparison above keeps it out of the text shown.
        EXPECT_TRUE(log.Text().contains("server replied")) << qPrintable(log.Text().right(2000));
    }
}

TEST_F(ContentCallsTest, InternalServerList) {
    // Three requests meet three outcomes: a server error, an answer without the expected list, and
    // the usual answer.
    StandinScope scope(Script("/admin/user/singer", {QJsonObject{{"status", 500}},
                                                     QJsonObject{{"body", QJsonObject{{"other", 1}}}}}));
    ASSERT_TRUE(scope.Started());
    for (int i = 1; i <= 3; ++i) {
        emit Bus()->SnReqInternalRenderingServerByNet();
        ASSERT_TRUE(AwaitReplies(i));
    }
    // Comparing the whole list fixes the order of the two failures and that each carries its text
    // as the sole argument.
    EXPECT_EQ(replies_.Of("ServersFail"),
              QList<QVariantList>({{QString::fromUtf8("获取内部服务列表失败")}, {QString::fromUtf8("解析数据失败")}}));
    const auto servers =
        replies_.Of("ServersSuccess").value(0).value(0).value<QList<std::shared_ptr<DebugServerInfo>>>();
    ASSERT_EQ(servers.size(), 1);
    ASSERT_NE(servers[0]->wave, nullptr);
    EXPECT_EQ(servers[0]->source, "standin");
}

// The account's singers as the singer library shows them: every picture is
// named by its content's MD5 (the editor's checksum), every sample is a WAV.
TEST_F(ContentCallsTest, TheAccountsSingersBringTheirFiles) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    // This request is built by hand and answered by the routes directly, without the network. Its
    // Host header names the running server's port, since files from the addresses in the answer
    // are downloaded from it below.
    standin::HttpMessage login{"POST", "/union/login/x", {{"Host", "127.0.0.1:" + QByteArray::number(scope.standin().Port())}}, {}};
    const QJsonArray singers =
        QJsonDocument::fromJson(standin::DefaultRoutes().Reply(login).body).object().value("singers").toArray();
    ASSERT_EQ(singers.size(), 6);
    QList<std::shared_ptr<AISinger>> parsed;
    for (const QJsonValue& entry : singers) {
        std::shared_ptr<AISinger> singer;
        // The parser fills the pointer passed to it; stopping on a failure keeps an unusable entry
        // out of the list read below.
        ASSERT_TRUE(ParseSingerJson(singer, entry.toObject()));
        parsed.append(singer);
    }
    EXPECT_EQ(parsed[0]->id(), standin::kDefaultSingerId);
    QStringList first_tags;
    // Entries 1 to 4 are read here; 0 is the default singer and 5 the rapper, whose tags must be
    // empty. value(0) gives an empty text if a singer has no tags, so the comparison fails without
    // reading out of range.
    for (int i = 1; i <= 4; ++i) {
        first_tags.append(parsed[i]->metadata()->tags().value(0));
    }
    EXPECT_EQ(first_tags, QStringList({"pop", "R&B", "pop", "rock"}));
    const AISinger& rapper = *parsed[5];
    EXPECT_EQ(rapper.id(), standin::kDefaultRapSingerId);
    EXPECT_TRUE(rapper.is_rap());
    EXPECT_FALSE(rapper.is_singing());
    EXPECT_TRUE(rapper.metadata()->tags().isEmpty());

    QTemporaryDir dir;
    const AISinger& aster = *parsed[1];
    const QStringList urls{aster.track_image_url(), aster.metadata()->track_background(), aster.sample_audio_url()};
    for (const QString& url : urls) {
        emit Bus()->SnReqDownloadFileByNet(url, dir.filePath(FileUtil::FileNameFromPath(url)),
                                           NetworkProvider::kDownloadEventProject, url);
    }
    // Three files are under way at once, two pictures and a sample, so the wait is for three
    // successes in any order.
    ASSERT_TRUE(test::WaitUntil([this] { return replies_.Of("DownloadSuccess").size() == 3; }, 15000));
    // The id is used twice: as the file name, which the download took from the URL, and as the MD5
    // of the content. A picture changed without a new id fails here.
    for (const QString& picture : {aster.track_image_id(), aster.metadata()->track_background_id()}) {
        const QString path = dir.filePath(picture + ".png");
        EXPECT_TRUE(test::ReadAll(path).startsWith("\x89PNG"));
        EXPECT_TRUE(FileUtil::FileMd5Equals(path, picture));
    }
    // A WAV file is a RIFF container and begins with these four letters.
    EXPECT_TRUE(test::ReadAll(dir.filePath(FileUtil::FileNameFromPath(aster.sample_audio_url()))).startsWith("RIFF"));
    // The path alone is taken from the address, because the routes are asked directly and match on
    // it without host or port.
    const standin::HttpMessage page{"GET", QUrl(aster.artist_url()).path().toUtf8(), {}, {}};
    EXPECT_TRUE(standin::DefaultRoutes().Reply(page).body.contains("Aster"));
}

}  // namespace
}  // namespace quorvel
