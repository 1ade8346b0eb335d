#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include "../core/support/core_test_support.h"
#include "default_routes.h"
#include "models/network/http/download_handle.h"
#include "models/network/http/download_part.h"
#include "models/network/network_provider.h"
#include "models/provider/model_provider.h"
#include "network_test_support.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

using test::StandinScope;

// Replies carry the type as an int, hence the int(kType) in the expected argument lists.
constexpr auto kType = NetworkProvider::kDownloadMaterialAudio;

// WriteOnly truncates, so earlier content at the path is gone. A short write counts as failure,
// and the file is closed when it leaves scope, before a download can touch the path.
bool Write(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

class DownloadsTest : public ::testing::Test {
protected:
    QString Url(const QString& path) { return scope_.standin().BaseUrl() + path; }
    QString Target(const QString& name = "target.bin") const { return dir_.filePath(name); }

    // Requests the download and waits for its end; the name of the ending signal.
    QString Download(const QString& url, const QString& path, const QString& hash = "h",
                     const QString& vouched_md5 = QString()) {
        emit Singleton<ModelProvider>::Instance()->SnReqDownloadFileByNet(url, path, kType, hash, 0, vouched_md5);
        // Looks through all recorded ends for the one with this hash, the fourth argument of both
        // ending signals. An empty string means the download has not ended yet.
        const auto ended = [this, &hash] {
            for (const char* name : {"DownloadSuccess", "DownloadFail"}) {
                for (const QVariantList& reply : replies_.Of(name)) {
                    if (reply.value(3).toString() == hash) {
                        return QString::fromLatin1(name);
                    }
                }
            }
            return QString();
        };
        // The result of the wait is not needed: after 15 seconds without an end, ended() gives an
        // empty string, which matches neither signal name and fails the caller's assertion.
        test::WaitUntil([&ended] { return !ended().isEmpty(); }, 15000);
        return ended();
    }

    StandinScope scope_;
    QTemporaryDir dir_;
    test::ReplyRecorder replies_;
};

TEST_F(DownloadsTest, AFreshDownloadStartsThenProgressesThenSucceeds) {
    ASSERT_TRUE(scope_.Started());
    const QString url = Url("/files/a.bin?size=300000");
    ASSERT_EQ(Download(url, Target()), "DownloadSuccess");
    EXPECT_EQ(test::ReadAll(Target()), standin::DownloadBody(300000));
    // The part is keyed by both address and target, and after a success nothing may be left under
    // that name.
    EXPECT_FALSE(QFile::exists(DownloadPart::PathFor(QUrl(url), Target())));
    const QStringList order = replies_.Order();
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.first(), "DownloadStart");
    EXPECT_EQ(order.last(), "DownloadSuccess");
    EXPECT_TRUE(order.contains("DownloadProgress"));
    // Arguments 1 and 2 are the bytes received and the total, so the last progress must report
    // 300000 of 300000.
    EXPECT_EQ(replies_.Of("DownloadProgress").last().mid(1, 2), QVariantList({300000, 300000}));
    EXPECT_EQ(replies_.Of("DownloadSuccess").value(0), QVariantList({url, Target(), int(kType), "h"}));
}

// A file at the target may be another address's body (a material whose file
// changed under its title, two pictures of one name): whatever its length, and
// whether or not the server offers ranges, it ends as this address's whole body.
// Only a file the caller vouches for by its digest is taken without a request.
TEST_F(DownloadsTest, AFileAtTheTargetIsReplacedByTheWholeBodyUnlessVouchedFor) {
    ASSERT_TRUE(scope_.Started());
    // The wanted body has seed 2 and the files already in place seed 1, so even at an equal 5000
    // bytes the contents differ and length alone cannot tell them apart.
    const QByteArray body = standin::DownloadBody(5000, 2);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());
    const auto other = [](qint64 size) { return standin::DownloadBody(size, 1); };
    const struct {
        const char* name;
        const char* path;
        QByteArray existing;
        QString vouched_md5;
        // An empty string stands for a request without a Range header, an empty list for no
        // request at all.
        QStringList ranges;  // the Range header of each request
    } cases[] = {
        {"another body, longer", "/files/f.bin?size=5000&seed=2", other(7000), {}, {""}},
        {"another body, as long", "/files/f.bin?size=5000&seed=2", other(5000), {}, {""}},
        {"another body, shorter", "/files/f.bin?size=5000&seed=2", other(1234), {}, {""}},
        {"another body, longer, no ranges", "/files-plain/f.bin?size=5000&seed=2", other(7000), {}, {""}},
        {"another body, as long, no ranges", "/files-plain/f.bin?size=5000&seed=2", other(5000), {}, {""}},
        {"another body, shorter, no ranges", "/files-plain/f.bin?size=5000&seed=2", other(1234), {}, {""}},
        {"this body, its digest vouched for", "/files/f.bin?size=5000&seed=2", body, md5, {}},
        {"another body under this body's digest", "/files/f.bin?size=5000&seed=2", other(5000), md5, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each case keeps the requests of earlier cases out of the Range headers
        // compared below.
        StandinScope scope;
        ASSERT_TRUE(scope.Started());
        const QString target = Target(QString::fromLatin1(c.name));
        ASSERT_TRUE(Write(target, c.existing));
        // The case name serves as the hash, since replies_ still holds the ends of the earlier
        // cases.
        ASSERT_EQ(Download(scope.standin().BaseUrl() + c.path, target, c.name, c.vouched_md5), "DownloadSuccess");
        EXPECT_EQ(test::ReadAll(target), body);
        EXPECT_EQ(test::RangeHeaders(scope), c.ranges);
        // Also a file taken without a request is told after its start, complete.
        const QStringList order = replies_.Order();
        // The order list grows over all cases, so the last index of each name is the one that
        // belongs to this case.
        EXPECT_LT(order.lastIndexOf("DownloadStart"), order.lastIndexOf("DownloadProgress"));
        EXPECT_EQ(order.last(), "DownloadSuccess");
        EXPECT_EQ(replies_.Of("DownloadProgress").last().mid(1, 2), QVariantList({5000, 5000}));
    }
}

// A body the server sends whole by its own length is still not the file when
// its digest is not the one vouched for: cut short, or another file, it fails
// and neither the target nor a part to resume keeps it.
TEST_F(DownloadsTest, ABodyWithoutTheVouchedDigestFailsAndIsNotKept) {
    const QByteArray body = standin::DownloadBody(5000, 2);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());
    const struct {
        const char* name;
        QJsonObject scenario;
        QByteArray existing;  // empty: no file at the target
        QString vouched_md5;
    } cases[] = {
        {"cut short", Script("/files/", {QJsonObject{{"malformed", true}}}), {}, md5},
        {"this body under another digest", {}, body, QStringLiteral("0123456789abcdef0123456789abcdef")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope(c.scenario);
        ASSERT_TRUE(scope.Started());
        const QString url = scope.standin().BaseUrl() + QStringLiteral("/files/f.bin?size=5000&seed=2");
        const QString target = Target(QString::fromLatin1(c.name));
        if (!c.existing.isEmpty()) {
            ASSERT_TRUE(Write(target, c.existing));
        }
        ASSERT_EQ(Download(url, target, c.name, c.vouched_md5), "DownloadFail");
        // The target exists afterwards exactly when it existed before.
        EXPECT_EQ(QFile::exists(target), !c.existing.isEmpty());
        if (!c.existing.isEmpty()) {
            EXPECT_EQ(test::ReadAll(target), c.existing);
        }
        EXPECT_FALSE(QFile::exists(DownloadPart::PathFor(QUrl(url), target)));
    }
}

TEST_F(DownloadsTest, FailuresCarryTheUserTextAndLeaveTheTargetAlone) {
    ASSERT_TRUE(scope_.Started());
    for (const QString& url : {Url("/files-redirect/r.bin?size=100"), Url("/missing/file.bin"),
                               QString("http://127.0.0.1:%1/files/a.bin?size=10").arg(scope_.standin().Port())}) {
        SCOPED_TRACE(qPrintable(url));
        ASSERT_TRUE(Write(Target(), "mine"));
        // A recorder for each address, because the checks below read the first reply and the first
        // signal of the order.
        test::ReplyRecorder replies;
        // The address doubles as the hash, so the failure must return it in both places.
        emit Singleton<ModelProvider>::Instance()->SnReqDownloadFileByNet(url, Target(), kType, url);
        ASSERT_TRUE(test::WaitUntil([&replies] { return !replies.Of("DownloadFail").isEmpty(); }, 10000));
        EXPECT_EQ(replies.Of("DownloadFail").value(0),
                  QVariantList({url, QString::fromUtf8("下载失败，请稍后重试"), int(kType), url}));
        EXPECT_EQ(replies.Order().first(), "DownloadStart");
        EXPECT_TRUE(replies.Of("DownloadSuccess").isEmpty());
        EXPECT_EQ(test::ReadAll(Target()), "mine");
    }
    EXPECT_TRUE(scope_.standin().RequestsTo("/files/").isEmpty());  // the http:// target is never fetched
}

TEST_F(DownloadsTest, TwoDownloadsOfOneUrlAreToldApartByTheirHash) {
    ASSERT_TRUE(scope_.Started());
    const QString url = Url("/files/same.bin?size=1000");
    emit Singleton<ModelProvider>::Instance()->SnReqDownloadFileByNet(url, Target("one"), kType, "first");
    emit Singleton<ModelProvider>::Instance()->SnReqDownloadFileByNet(url, Target("two"), kType, "second");
    ASSERT_TRUE(test::WaitUntil([this] { return replies_.Of("DownloadSuccess").size() == 2; }, 10000));
    QStringList hashes;
    for (const QVariantList& reply : replies_.Of("DownloadSuccess")) {
        // Pairs each hash with the file name of its target, giving "first→one" for a path ending
        // in /one.
        hashes.append(reply.value(3).toString() + "→" + reply.value(1).toString().section('/', -1));
    }
    // Either download may end first.
    hashes.sort();
    EXPECT_EQ(hashes, QStringList({"first→one", "second→two"}));
}

TEST_F(DownloadsTest, ACancelFromTheGuiThreadFailsOnceAndRemovesItsPart) {
    ASSERT_TRUE(scope_.Started());
    // 2 MiB at the slow route's 16 KiB every 20 ms is 128 chunks, about 2.5 seconds, which leaves
    // time to cancel while the body still flows.
    const qint64 size = 2 * 1024 * 1024;
    const QString url = Url(QString("/files-slow/big.bin?size=%1").arg(size));
    emit Singleton<ModelProvider>::Instance()->SnReqDownloadFileByNet(url, Target(), kType, "slow");
    ASSERT_TRUE(test::WaitUntil([this] { return !replies_.Of("DownloadProgress").isEmpty(); }, 10000));
    const QString part = DownloadPart::PathFor(QUrl(url), Target());
    ASSERT_TRUE(QFile::exists(part));
    // In DownloadStart the fourth argument is the handle, not the hash as in the ending signals.
    const auto handle = replies_.Of("DownloadStart").value(0).value(3).value<std::shared_ptr<DownloadHandle>>();
    ASSERT_NE(handle, nullptr);
    handle->Cancel();
    ASSERT_TRUE(test::WaitUntil([this] { return !replies_.Of("DownloadFail").isEmpty(); }, 10000));
    // The condition is never true, so this waits the full 300 ms and gives a second failure or a
    // late success time to show up.
    test::WaitUntil([] { return false; }, 300);
    handle->Cancel();  // after the end: nothing
    EXPECT_EQ(replies_.Of("DownloadFail").size(), 1);
    EXPECT_TRUE(replies_.Of("DownloadSuccess").isEmpty());
    // A cancel means the file is not wanted: nothing of it stays to be resumed.
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(Target()));

    // A new hash is needed here: under "slow" the recorded failure would end the wait at once.
    ASSERT_EQ(Download(url, Target(), "again"), "DownloadSuccess");
    EXPECT_EQ(test::ReadAll(Target()), standin::DownloadBody(size));
    // Two requests, neither with a range: the second download began at byte zero because the
    // cancelled one left no part.
    EXPECT_EQ(test::RangeHeaders(scope_), QStringList({"", ""}));
}

}  // namespace
}  // namespace quorvel
