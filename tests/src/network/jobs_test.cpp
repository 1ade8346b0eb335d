#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "../core/support/core_test_support.h"
#include "models/log/log_center.h"
#include "models/network/network_provider.h"
#include "models/network/network_urls.h"
#include "models/provider/model_provider.h"
#include "network_test_support.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

using test::Script;
using test::StandinScope;

class JobsTest : public ::testing::Test {
protected:
    ~JobsTest() override { Singleton<LogCenter>::Instance()->set_job_address(QString()); }

    // `count` is the total since the fixture was made, not the number of new replies, so
    // successive waits in one test ask for 1, 2, 3.
    bool AwaitReplies(int count) { return test::AwaitReplies(replies_, count); }

    test::ReplyRecorder replies_;
};

TEST_F(JobsTest, AJobIsUnknownThenRunningThenDone) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    // The flag marks the first check. An absent job then answers TaskStartUpload, while a later
    // check of an absent job only asks for another poll.
    emit Bus()->SnReqCheckTaskStatus("hash1", true, "wav2midi", "");
    ASSERT_TRUE(AwaitReplies(1));
    emit Bus()->SnReqCheckTaskStatus("hash1", false, "wav2midi", "");
    ASSERT_TRUE(AwaitReplies(2));
    emit Bus()->SnReqCheckTaskStatus("hash1", false, "wav2midi", "");
    ASSERT_TRUE(AwaitReplies(3));
    EXPECT_EQ(replies_.Order(), QStringList({"TaskStartUpload", "TaskNeedCheckStatus", "TaskServerSuccess"}));
    // The arguments are hash, url and is_bgm, so index 2 says whether the file is the
    // accompaniment; a midi result is not.
    EXPECT_EQ(replies_.Of("TaskServerSuccess").value(0).value(2), false);
    const QJsonObject poll = scope.standin().RequestsTo("/utils/").value(0);
    // An empty format still goes out as an empty query item rather than being left off.
    EXPECT_EQ(poll.value("query").toString(), "task=wav2midi&file_hash=hash1&file_format=");
    EXPECT_EQ(standin::RecordedHeader(poll, "PartnerId"), "123");
}

TEST_F(JobsTest, StatusRepliesAnswerByStatusAndFirstCheck) {
    const QJsonObject done{{"status", 200},
                           {"message", QJsonObject{{"vocals_url", "https://h/v"}, {"file_url", "https://h/f"},
                                                   {"accompany_url", "https://h/a"}}}};
    const auto done_with = [](const QJsonObject& message) {
        return QJsonObject{{"status", 200}, {"message", message}};
    };
    // Expected entries leave out the job hash, which is "h" in all cases. A split job needs more
    // than its vocals to count as done, a midi job needs file_url, and a 200 without the needed
    // results must end in a failure so that the job does not wait forever.
    const struct {
        const char* name;
        QJsonValue body;
        bool is_first;
        QList<QVariantList> expected;  // (signal, arguments after the hash)
        // Rows that name no task run as a split job; only the two midi rows override this.
        const char* task = "wavsplit";
    } cases[] = {
        {"absent, first", QJsonObject{}, true, {{"TaskStartUpload"}}},
        {"absent, later", QJsonObject{}, false, {{"TaskNeedCheckStatus"}}},
        {"not json, first", "busy", true, {{"TaskStartUpload"}}},
        {"running", QJsonObject{{"status", 202}}, true, {{"TaskNeedCheckStatus"}}},
        {"done", done, false,
         {{"TaskServerSuccess", "https://h/f", false}, {"TaskServerSuccess", "https://h/a", true},
          {"TaskServerSuccess", "https://h/v", false}}},
        {"server error in json", QJsonObject{{"status", 500}}, true, {{"TaskStatusFail", "status 500"}}},
        // Done without what the job makes: nothing would ever come for the job.
        {"done, no results", done_with({}), false, {{"TaskStatusFail", "status 200 without results"}}},
        {"done, vocals only", done_with({{"vocals_url", "https://h/v"}}), false,
         {{"TaskStatusFail", "status 200 without results"}}},
        {"done, midi result", done_with({{"file_url", "https://h/f"}}), false,
         {{"TaskServerSuccess", "https://h/f", false}}, "wav2midi"},
        {"done, midi without its result", done_with({{"vocals_url", "https://h/v"}}), false,
         {{"TaskStatusFail", "status 200 without results"}}, "wav2midi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope(Script("GET /utils/", {QJsonObject{{"body", c.body}}}));
        ASSERT_TRUE(scope.Started());
        // A recorder per case starts empty, whereas the fixture's replies_ would carry signals
        // over from earlier rows.
        test::ReplyRecorder replies;
        test::LogWatch log;
        emit Bus()->SnReqCheckTaskStatus("h", c.is_first, c.task, "mp3");
        // The wait is on the log line because the number of signals differs by row: one for most,
        // three for a finished split job. The line is expected for failing statuses too, as it
        // reports that an answer came.
        ASSERT_TRUE(test::WaitUntil([&log] { return log.Text().contains("CHECK_TASK_STATUS success: code="); }));
        // The condition is never true, so this runs the event loop for the full 100 ms and lets
        // queued or surplus signals arrive before the comparison.
        test::WaitUntil([] { return false; }, 100);
        QList<QVariantList> seen;
        QMap<QString, int> next;
        for (const QString& signal : replies.Order()) {
            QVariantList entry{signal};
            entry.append(replies.Of(signal).value(next[signal]++).mid(1));
            seen.append(entry);
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(JobsTest, AnUploadPostsTheFileThenTheTaskAsMultipart) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    QTemporaryDir dir;
    const QString path = dir.filePath("voice take.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100000, 'w'));
    // Closing flushes the buffered bytes, so the upload finds all 100000 on disk.
    file.close();
    emit Bus()->SnReqUploadFileByNet(scope.standin().BaseUrl() + "/utils/", path, NetworkProvider::kUploadWav2Midi,
                                     "up1");
    // Progress signals also count as replies and their number varies, so a total would not show
    // that the upload has finished.
    ASSERT_TRUE(test::WaitUntil([this] { return !replies_.Of("UploadSuccess").isEmpty(); }));
    EXPECT_EQ(replies_.Of("UploadSuccess").value(0).value(1), "up1");
    // The expected list is built from the reported total itself. This checks that sent equals
    // total at the end without fixing the size of the multipart body.
    EXPECT_EQ(replies_.Of("UploadProgress").last(), QVariantList({replies_.Of("UploadProgress").last().value(1),
                                                                  replies_.Of("UploadProgress").last().value(1), "up1"}));
    const QJsonObject post = scope.standin().RequestsTo("/utils/").value(0);
    EXPECT_TRUE(standin::RecordedHeader(post, "Content-Type").startsWith("multipart/form-data;boundary="));
    EXPECT_EQ(standin::RecordedHeader(post, "PartnerId"), "123");
    const QJsonArray parts = post.value("parts").toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject().value("name"), "file");
    EXPECT_EQ(parts[0].toObject().value("filename"), "voice take.wav");
    EXPECT_EQ(parts[0].toObject().value("size").toInt(), 100000);
    EXPECT_FALSE(parts[0].toObject().value("head").toString().contains("Content-Type"));
    EXPECT_EQ(parts[1].toObject().value("name"), "task");
    EXPECT_EQ(parts[1].toObject().value("text"), "wav2midi");
}

TEST_F(JobsTest, ATooManyRequestsRefusalLimitsJobsButFailsACrashDump) {
    StandinScope scope(Script("POST /utils/", {QJsonObject{{"status", 429}}, QJsonObject{{"status", 429}}}));
    ASSERT_TRUE(scope.Started());
    QTemporaryDir dir;
    // The file is never created. The upload still goes out, with an empty file part, and the log
    // says size=0 exists=0.
    const QString missing = dir.filePath("gone.wav");
    test::LogWatch log;
    const QString url = scope.standin().BaseUrl() + "/utils/";
    // QString::arg would take the %3 in "%3A1" for a placeholder, so the log check below shows
    // that the address is written unchanged.
    const QString escaped = url + "job%3A1/";  // an escape that reads like a placeholder
    emit Bus()->SnReqUploadFileByNet(escaped, missing, NetworkProvider::kUploadWavSplit, "job");
    ASSERT_TRUE(AwaitReplies(1));
    emit Bus()->SnReqUploadFileByNet(url, missing, NetworkProvider::kUploadCrashDump, "dump");
    ASSERT_TRUE(test::WaitUntil([this] { return !replies_.Of("UploadFail").isEmpty(); }));
    // Comparing the whole list, after the dump has failed, shows that the limit was raised once,
    // for the split job alone.
    EXPECT_EQ(replies_.Of("TaskCountLimit"), QList<QVariantList>{{"job"}});
    EXPECT_EQ(replies_.Of("UploadFail").value(0).value(1), "dump");
    EXPECT_TRUE(log.Text().contains("url=" + escaped + " task=wavsplit type=2 file=" + missing + " size=0 exists=0"))
        << qPrintable(log.Text());
    EXPECT_TRUE(log.Text().contains(" http=429 qterr="));
    const QList<QJsonObject> posts = scope.standin().RequestsTo("/utils/");
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].value("parts").toArray().at(0).toObject().value("size").toInt(), 0);
    // A crash dump differs from a job upload: it adds a debug query and sends a single part named
    // "dump", with no task part.
    EXPECT_EQ(posts[1].value("query").toString(), "debug=true");
    EXPECT_EQ(posts[1].value("parts").toArray().size(), 1);
    EXPECT_EQ(posts[1].value("parts").toArray().at(0).toObject().value("name"), "dump");
}

TEST_F(JobsTest, AnHttpsJobAddressIsPolledAndAnyOtherIgnored) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    LogCenter* log_center = Singleton<LogCenter>::Instance();
    const QString own = scope.standin().BaseUrl() + "/own-jobs/";
    log_center->set_job_address(own);
    EXPECT_EQ(JobServiceUrl(), own);
    emit Bus()->SnReqCheckTaskStatus("h", true, "wav2midi", "");
    ASSERT_TRUE(AwaitReplies(1));
    EXPECT_EQ(scope.standin().RequestsTo("/own-jobs/").size(), 1);

    log_center->set_job_address(QString("http://127.0.0.1:%1/plain/").arg(scope.standin().Port()));
    // Made after the address is set, so the count below covers only what the poll itself logs.
    test::LogWatch log;
    emit Bus()->SnReqCheckTaskStatus("h2", true, "wav2midi", "");
    ASSERT_TRUE(AwaitReplies(2));
    EXPECT_EQ(log.Text().count("job address ignored"), 1);
    // With the plain http address ignored, the poll falls back to the product address that the
    // scope set.
    EXPECT_EQ(scope.standin().RequestsTo("/utils/").size(), 1);
    EXPECT_TRUE(scope.standin().RequestsTo("/plain/").isEmpty());
}

}  // namespace
}  // namespace quorvel
