#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "../core/support/core_test_support.h"
#include "default_routes.h"
#include "models/network/http/download_handle.h"
#include "models/network/http/download_part.h"
#include "models/network/http/http_limits.h"
#include "models/network/material_data.h"
#include "models/network/network_provider.h"
#include "models/provider/model_provider.h"
#include "network_test_support.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/home/banner_project_files.h"
#include "view/material/material_data_item.h"
#include "view/material/material_files.h"
#include "view/material/material_item_btn.h"

namespace quorvel {
namespace {

using test::Script;
using test::StandinScope;

// Every time-out of the calls under test, so a stalled server costs a second.
constexpr int kTimeoutMs = 1000;
constexpr int kGraceMs = 2000;
// For fetches that must complete: the bound only ends a failing wait.
constexpr int kSlowFetchMs = 10000;
constexpr qint64 kMaxGrowthBytes = qint64(64) * 1024 * 1024;
// A reply read on the GUI thread holds it for seconds. Only the GUI thread's own
// work between two ticks counts: a loaded machine leaves it waiting for a core
// for hundreds of milliseconds without any work done, which says nothing here.
constexpr double kMaxBusyStretchMs = 300;

qint64 StatusKiB(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// What one hostile exchange cost: the peak of resident memory above the start,
// the wall time, how late the GUI thread's event loop served a 10 ms timer and
// the longest the thread was busy between two of those ticks (its CPU time).
class CostWatch {
public:
    CostWatch() {
        QFile peak(QStringLiteral("/proc/self/clear_refs"));
        if (peak.open(QIODevice::WriteOnly)) {
            peak.write("5");  // the peak starts again from now
        }
        start_kib_ = StatusKiB("VmRSS");
        ticker_.setInterval(10);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            const double cpu_ms = ThreadCpuMs();
            if (last_ms_ >= 0) {
                worst_lateness_ms_ = std::max(worst_lateness_ms_, double(now - last_ms_ - 10));
                worst_busy_ms_ = std::max(worst_busy_ms_, cpu_ms - last_cpu_ms_);
            }
            last_ms_ = now;
            last_cpu_ms_ = cpu_ms;
        });
        clock_.start();
        ticker_.start();
    }
    qint64 GrowthBytes() const { return (StatusKiB("VmHWM") - start_kib_) * 1024; }
    qint64 ElapsedMs() const { return clock_.elapsed(); }
    double WorstLatenessMs() const { return worst_lateness_ms_; }
    double WorstBusyStretchMs() const { return worst_busy_ms_; }

private:
    QElapsedTimer clock_;
    QTimer ticker_;
    qint64 start_kib_ = 0;
    qint64 last_ms_ = -1;
    double last_cpu_ms_ = 0;
    double worst_lateness_ms_ = 0;
    double worst_busy_ms_ = 0;

    static double ThreadCpuMs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    }
};

QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(QDir(folder).relativeFilePath(it.next()));
    }
    files.sort();
    return files;
}

class HostileServerTest : public ::testing::Test {
protected:
    HostileServerTest() {
        HttpLimits::CapTimeoutsForTests(kTimeoutMs);
        HttpLimits::SetRateWindowForTests(kTimeoutMs);
    }
    ~HostileServerTest() override {
        HttpLimits::CapTimeoutsForTests(0);
        HttpLimits::SetRateWindowForTests(0);
    }

    // Waits for the first of the named replies; its name.
    QString AwaitOneOf(const test::ReplyRecorder& replies, const QStringList& names, int timeout_ms = kTimeoutMs) {
        QString ended;
        test::WaitUntil(
            [&] {
                for (const QString& name : names) {
                    if (!replies.Of(name).isEmpty()) {
                        ended = name;
                        return true;
                    }
                }
                return false;
            },
            timeout_ms + kGraceMs + 5000);
        return ended;
    }

    void ExpectBounded(const CostWatch& cost, int timeout_ms = kTimeoutMs) {
        EXPECT_LE(cost.ElapsedMs(), timeout_ms + kGraceMs);
        EXPECT_LT(cost.GrowthBytes(), kMaxGrowthBytes) << cost.GrowthBytes() / (1024 * 1024) << " MiB";
        EXPECT_LT(cost.WorstBusyStretchMs(), kMaxBusyStretchMs);
        std::printf("[ figures  ] %lld ms, peak growth %lld KiB, worst lateness %.1f ms, longest busy %.1f ms\n",
                    static_cast<long long>(cost.ElapsedMs()), static_cast<long long>(cost.GrowthBytes() / 1024),
                    cost.WorstLatenessMs(), cost.WorstBusyStretchMs());
    }
};

// API calls: a huge failure body, an endless body and a stalled body each end the
// call with its failure text, and what reaches a toast is a short excerpt.
TEST_F(HostileServerTest, HostileApiRepliesFailTheCallQuicklyAndCheaply) {
    const char kAnonymous[] = "/openapi/music/basic/oauth2/login/anonymous";
    const struct {
        const char* name;
        QJsonObject reply;
        const char* text_start;  // of the failure text
        const char* logged;      // what the log says of the failure
        int timeout_ms;
    } cases[] = {
        {"20 MB failure body", {{"status", 500}, {"body_bytes", 20000000}}, "获取失败，请检查您的网络", "→ FAILED: ",
         kTimeoutMs},
        // The size limit, not the clock, must end it, also when a loaded machine
        // sends the first 8 MB slowly.
        {"endless body", {{"endless", true}}, "获取失败，请检查您的网络", "→ FAILED: reply larger than 8388608 bytes",
         kSlowFetchMs},
        {"stalled body", {{"stall_after", 10}}, "获取失败，请检查您的网络", "→ FAILED: ", kTimeoutMs},
        // Read whole, then refused: the clock must not end it first on a loaded machine.
        {"4 MB reply that is no login", {{"body_bytes", 4000000}}, "获取失败，请稍后重试: xxxx", "unexpected reply",
         kSlowFetchMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope(Script(kAnonymous, QJsonArray{c.reply}));
        ASSERT_TRUE(scope.Started());
        test::ReplyRecorder replies;
        test::LogWatch log;
        HttpLimits::CapTimeoutsForTests(c.timeout_ms);
        CostWatch cost;
        emit Bus()->SnReqCorvaneLoginAnonymousByNet();
        ASSERT_EQ(AwaitOneOf(replies, {"QrFail", "AnonymousSuccess"}, c.timeout_ms), "QrFail");
        const QString text = replies.Of("QrFail").value(0).value(0).toString();
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.text_start))) << text.left(300).toStdString();
        EXPECT_LE(text.size(), 300);
        EXPECT_TRUE(log.Text().contains(QString::fromUtf8(c.logged))) << c.logged;
        // The text as the login dialog shows it.
        Singleton<QvToast>::Instance()->Show(1, text);
        QCoreApplication::processEvents();
        ExpectBounded(cost, c.timeout_ms);
        EXPECT_LT(log.Text().size(), 10000);
        Singleton<QvToast>::Instance()->Release();
    }
}

class HostileDownloadTest : public HostileServerTest {
protected:
    QString Target(const QString& name) const { return dir_.filePath(name); }

    // Requests the download and waits for its end; the ending signal's name.
    QString Download(const QString& url, const QString& path, NetworkProvider::DOWNLOAD_TYPE type,
                     const test::ReplyRecorder& replies, qint64 expected_size = 0, int timeout_ms = kTimeoutMs) {
        emit Bus()->SnReqDownloadFileByNet(url, path, type, path, expected_size);
        return AwaitOneOf(replies, {"DownloadSuccess", "DownloadFail"}, timeout_ms);
    }

    // Starts a download whose hash is its path.
    static void Request(const QString& url, const QString& path, NetworkProvider::DOWNLOAD_TYPE type) {
        emit Bus()->SnReqDownloadFileByNet(url, path, type, path, 0);
    }
    // Waits for the end of each download (by its hash); the ending signals' names
    // in the order of `hashes`, a space between them.
    static std::string AwaitEnds(const test::ReplyRecorder& replies, const QStringList& hashes, int timeout_ms) {
        const auto end_of = [&replies](const QString& hash) {
            for (const char* name : {"DownloadSuccess", "DownloadFail"}) {
                for (const QVariantList& reply : replies.Of(QString::fromLatin1(name))) {
                    if (reply.value(3).toString() == hash) {
                        return QString::fromLatin1(name);
                    }
                }
            }
            return QString();
        };
        const auto all_ended = [&] {
            return std::all_of(hashes.cbegin(), hashes.cend(), [&](const QString& h) { return !end_of(h).isEmpty(); });
        };
        test::WaitUntil(all_ended, timeout_ms);
        QStringList ends;
        for (const QString& hash : hashes) {
            ends.append(end_of(hash));
        }
        return ends.join(' ').toStdString();
    }
    static QString FileOf(const test::ReplyRecorder& replies, const QString& hash) {
        for (const QVariantList& reply : replies.Of("DownloadSuccess")) {
            if (reply.value(3).toString() == hash) {
                return reply.value(1).toString();
            }
        }
        return QString();
    }

    QTemporaryDir dir_;
};

// Downloads: an endless body, a stall, a trickle, an answer without the file and a
// redirect to another host fail with the user text and leave neither a part file
// nor a target.
TEST_F(HostileDownloadTest, HostileDownloadsFailAndLeaveNothingBehind) {
    const struct {
        const char* name;
        QJsonObject reply;
        NetworkProvider::DOWNLOAD_TYPE type;
        qint64 expected_size;
        const char* logged;  // in the failure line
        const char* size = "50000";
    } cases[] = {
        {"endless body, a picture's default bound", {{"endless", true}}, NetworkProvider::kDownloadEventPicture, 0,
         "pass the limit of 16777216"},
        {"endless body, the size the caller was told", {{"endless", true}}, NetworkProvider::kDownloadInstaller,
         1000000, "pass the limit of 1000000"},
        // A size the server announced may narrow the bound, never widen it.
        {"endless body, an announced size past a picture's bound", {{"endless", true}},
         NetworkProvider::kDownloadEventPicture, qint64(1) << 53, "pass the limit of 16777216"},
        {"stalled body", {{"stall_after", 5000}}, NetworkProvider::kDownloadMaterialAudio, 0, "no data for 1000 ms"},
        // Never silent long enough to stall, far below the least rate.
        {"trickle of 64 bytes every 200 ms", {{"chunk_bytes", 64}, {"chunk_delay_ms", 200}},
         NetworkProvider::kDownloadMaterialAudio, 0, "less than 1024 bytes in 1000 ms"},
        {"300 without the file", {{"status", 300}, {"body", "choose"}}, NetworkProvider::kDownloadEventPicture, 0,
         "HTTP 300 carries no file"},
        {"redirect to 127.0.0.2", {{"redirect_host", "127.0.0.2"}}, NetworkProvider::kDownloadMaterialAudio, 0,
         "redirect to another host or scheme refused: 127.0.0.2"},
        // Resolved, no Location is the same address again: it fails at once.
        {"302 without a Location", {{"status", 302}}, NetworkProvider::kDownloadEventPicture, 0,
         "a redirect without a Location"},
        // No kind of file the editor fetches is whole when empty.
        {"an empty picture", {}, NetworkProvider::kDownloadSingerAvatar, 0, "an empty body", "0"},
        {"an empty result", {}, NetworkProvider::kDownloadSplitVocals, 0, "an empty body", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope(Script("/files/", QJsonArray{c.reply}));
        ASSERT_TRUE(scope.Started());
        const QString target = Target(QString::fromLatin1(c.name));
        test::ReplyRecorder replies;
        test::LogWatch log;
        CostWatch cost;
        const QString url = scope.standin().BaseUrl() + "/files/h.bin?size=" + c.size;
        ASSERT_EQ(Download(url, target, c.type, replies, c.expected_size), "DownloadFail");
        EXPECT_EQ(replies.Of("DownloadFail").value(0).value(1).toString(), QString::fromUtf8("下载失败，请稍后重试"));
        ExpectBounded(cost);
        EXPECT_TRUE(log.Text().contains(QString::fromUtf8(c.logged))) << log.Text().right(600).toStdString();
        EXPECT_EQ(FilesUnder(dir_.path()), QStringList());
        EXPECT_EQ(scope.standin().RequestsTo("/files/").size(), 1);
    }
}

// The network thread busy for a moment while the server sends as fast as it can:
// the reply stops reading the socket instead of holding the body in memory.
TEST_F(HostileDownloadTest, ABusyNetworkThreadHoldsNoBodyInMemory) {
    StandinScope scope(Script("/files/", QJsonArray{QJsonObject{{"endless", true}}}));
    ASSERT_TRUE(scope.Started());
    QObject* network = Bus()->Provider(kNetworkProvider);
    ASSERT_NE(network, nullptr);
    test::ReplyRecorder replies;
    emit Bus()->SnReqDownloadFileByNet(scope.standin().BaseUrl() + "/files/e.bin", Target("e.bin"),
                                       NetworkProvider::kDownloadMaterialAudio, "e", 0);
    // The body flows: from here on only the socket's reader runs.
    ASSERT_TRUE(test::WaitUntil([&] { return !replies.Of("DownloadProgress").isEmpty(); }, kSlowFetchMs));
    CostWatch cost;
    QMetaObject::invokeMethod(network, [] { QThread::msleep(1500); }, Qt::QueuedConnection);
    replies.Of("DownloadStart").value(0).value(3).value<std::shared_ptr<DownloadHandle>>()->Cancel();
    ASSERT_EQ(AwaitOneOf(replies, {"DownloadSuccess", "DownloadFail"}), "DownloadFail");
    EXPECT_LT(cost.GrowthBytes(), kMaxGrowthBytes) << cost.GrowthBytes() / (1024 * 1024) << " MiB";
    std::printf("[ figures  ] peak growth %lld KiB with the network thread busy 1500 ms\n",
                static_cast<long long>(cost.GrowthBytes() / 1024));
    EXPECT_EQ(FilesUnder(dir_.path()), QStringList());
}

// Same-host https hops are followed up to five; only the final 200 makes the file.
TEST_F(HostileDownloadTest, RedirectChainsEndInTheFileOrInNothing) {
    const QJsonObject hop{{"redirect_host", "127.0.0.1"}};
    const struct {
        const char* name;
        int hops;
        QJsonObject last;  // the answer after the hops; empty: the file
        bool succeeds;
        const char* logged;
    } cases[] = {
        {"two hops", 2, {}, true, ""},
        {"five hops", 5, {}, true, ""},
        {"six hops", 6, {}, false, "more than 5 redirects"},
        {"a hop, then a 404", 1, {{"status", 404}, {"body", "gone"}}, false, "HTTP 404 carries no file"},
    };
    const QByteArray body = standin::DownloadBody(30000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonArray script;
        for (int i = 0; i < c.hops; ++i) {
            script.append(hop);
        }
        script.append(c.last);
        StandinScope scope(Script("/files/", script));
        ASSERT_TRUE(scope.Started());
        const QString target = Target(QString::fromLatin1(c.name));
        test::ReplyRecorder replies;
        test::LogWatch log;
        ASSERT_EQ(Download(scope.standin().BaseUrl() + "/files/c.bin?size=30000", target,
                           NetworkProvider::kDownloadEventPicture, replies),
                  c.succeeds ? "DownloadSuccess" : "DownloadFail");
        if (c.succeeds) {
            EXPECT_EQ(test::ReadAll(target), body);
            EXPECT_EQ(FilesUnder(dir_.path()), QStringList{QString::fromLatin1(c.name)});
            QFile::remove(target);
        } else {
            EXPECT_TRUE(log.Text().contains(QString::fromUtf8(c.logged))) << log.Text().right(600).toStdString();
            EXPECT_EQ(FilesUnder(dir_.path()), QStringList());
        }
        EXPECT_EQ(scope.standin().RequestsTo("/files/").size(), std::min(c.hops, 6) + (c.hops < 6 ? 1 : 0));
    }
}

// A result lands beside the user's files: a name taken before or while it
// downloads is left alone, and the result takes the next free one.
TEST_F(HostileDownloadTest, AResultNeverReplacesAFileTakenBeforeItsEnd) {
    const struct {
        const char* name;
        QStringList before;  // taken when the download starts
        QStringList during;  // taken while it runs
        const char* lands;
    } cases[] = {
        {"free", {}, {}, "song_vocals.wav"},
        {"taken before", {"song_vocals.wav"}, {}, "song_vocals (2).wav"},
        {"taken while it runs", {"song_vocals.wav"}, {"song_vocals (2).wav"}, "song_vocals (3).wav"},
    };
    const QByteArray body = standin::DownloadBody(200000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope;
        ASSERT_TRUE(scope.Started());
        QTemporaryDir folder;
        const auto take = [&folder](const QStringList& names) {
            for (const QString& name : names) {
                QFile file(folder.filePath(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("the user's own " + name.toUtf8());
            }
        };
        take(c.before);
        test::ReplyRecorder replies;
        emit Bus()->SnReqDownloadFileByNet(scope.standin().BaseUrl() + "/files-slow/v.wav?size=200000",
                                           folder.filePath("song_vocals.wav"), NetworkProvider::kDownloadSplitVocals,
                                           "h", 0);
        ASSERT_TRUE(test::WaitUntil([&] { return !replies.Of("DownloadProgress").isEmpty(); }, kSlowFetchMs));
        take(c.during);
        ASSERT_EQ(AwaitOneOf(replies, {"DownloadSuccess", "DownloadFail"}, kSlowFetchMs), "DownloadSuccess");
        EXPECT_EQ(replies.Of("DownloadSuccess").value(0).value(1).toString(), folder.filePath(c.lands));
        EXPECT_EQ(test::ReadAll(folder.filePath(c.lands)), body);
        for (const QString& name : c.before + c.during) {
            EXPECT_EQ(test::ReadAll(folder.filePath(name)), "the user's own " + name.toUtf8());
        }
        EXPECT_EQ(FilesUnder(folder.path()).size(), c.before.size() + c.during.size() + 1);
    }
}

// A resumed download whose reply starts elsewhere than the part's end is fetched
// again whole, once, and ends as the right file.
TEST_F(HostileDownloadTest, AResumeFromTheWrongOffsetStartsAgainFromZero) {
    const QByteArray body = standin::DownloadBody(5000);
    StandinScope scope(Script("/files/", QJsonArray{QJsonObject{}, QJsonObject{{"range_shift", 100}}}));
    ASSERT_TRUE(scope.Started());
    const QString target = Target("resumed.bin");
    const QString url = scope.standin().BaseUrl() + "/files/r.bin?size=5000";
    // The part an earlier download of this address to this file left.
    QFile part(DownloadPart::PathFor(QUrl(url), target));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(body.left(1234));
    part.close();
    test::ReplyRecorder replies;
    ASSERT_EQ(Download(url, target, NetworkProvider::kDownloadMaterialAudio, replies), "DownloadSuccess");
    EXPECT_EQ(test::ReadAll(target), body);
    EXPECT_EQ(test::RangeHeaders(scope), QStringList({"", "bytes=1234-", ""}));
    EXPECT_EQ(FilesUnder(dir_.path()), QStringList({"resumed.bin"}));
}

// A news package of 24 entries of 50 MiB each: small to fetch, past the unpack
// bound; nothing of it stays on disk, and the unpack reports the failure.
TEST_F(HostileDownloadTest, AnOversizedNewsPackageUnpacksNothing) {
    StandinScope scope(Script("/banner/bomb.zip",
                              QJsonArray{QJsonObject{{"zip_entries", 24}, {"zip_entry_bytes", 50 * 1024 * 1024}}}));
    ASSERT_TRUE(scope.Started());
    const QString folder = DataPaths::BannerProjectDir();
    const QString zip = BannerProjectFiles::ZipPath("bomb");
    ASSERT_FALSE(zip.isEmpty());
    test::ReplyRecorder replies;
    // The stand-in deflates 1.2 GB for this package: slow on a loaded machine.
    HttpLimits::CapTimeoutsForTests(kSlowFetchMs);
    CostWatch cost;
    ASSERT_EQ(Download(scope.standin().BaseUrl() + "/banner/bomb.zip", zip, NetworkProvider::kDownloadEventProject,
                       replies, 0, kSlowFetchMs),
              "DownloadSuccess");
    QFile package(zip);
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(package.readAll(), QCryptographicHash::Md5).toHex());
    package.close();
    EXPECT_FALSE(BannerProjectFiles::Unpack(zip, md5));
    ExpectBounded(cost, kSlowFetchMs);
    EXPECT_EQ(FilesUnder(folder), QStringList());
}

// Two downloads to one file at once: results of two jobs with one name each end
// whole under a name of their own; the same address asked for twice is fetched
// once and both requests hear of the one file.
TEST_F(HostileDownloadTest, TwoDownloadsToOneFileNeverShareAPart) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    const QString base = scope.standin().BaseUrl();
    const QString vocals = Target("song_vocals.wav");
    const QString first = base + "/files-slow/a-vocals.wav?size=300000";
    const QString second = base + "/files-slow/b-vocals.wav?size=200000";
    test::ReplyRecorder replies;
    emit Bus()->SnReqDownloadFileByNet(first, vocals, NetworkProvider::kDownloadSplitVocals, "a", 0);
    emit Bus()->SnReqDownloadFileByNet(second, vocals, NetworkProvider::kDownloadSplitVocals, "b", 0);
    ASSERT_EQ(AwaitEnds(replies, {"a", "b"}, kSlowFetchMs * 2), "DownloadSuccess DownloadSuccess");
    EXPECT_EQ(test::ReadAll(FileOf(replies, "a")), standin::DownloadBody(300000));
    EXPECT_EQ(test::ReadAll(FileOf(replies, "b")), standin::DownloadBody(200000));
    EXPECT_EQ(FilesUnder(dir_.path()), QStringList({"song_vocals (2).wav", "song_vocals.wav"}));

    const QString sample = Target("sample.wav");
    const QString url = base + "/files-slow/sample.wav?size=400000";
    emit Bus()->SnReqDownloadFileByNet(url, sample, NetworkProvider::kDownloadSingerSample, "once", 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !replies.Of("DownloadProgress").isEmpty(); }, kSlowFetchMs));
    emit Bus()->SnReqDownloadFileByNet(url, sample, NetworkProvider::kDownloadSingerSample, "again", 0);
    ASSERT_EQ(AwaitEnds(replies, {"once", "again"}, kSlowFetchMs * 2), "DownloadSuccess DownloadSuccess");
    EXPECT_EQ(FileOf(replies, "again"), sample);
    EXPECT_EQ(test::ReadAll(sample), standin::DownloadBody(400000));
    EXPECT_EQ(scope.standin().RequestsTo("/files-slow/sample.wav").size(), 1);
}

// A file beside the target that looks like a part but was not made by this
// download (a user's own, or one an earlier download of another address left)
// is neither continued nor removed.
TEST_F(HostileDownloadTest, APartOfUnknownOriginIsLeftAlone) {
    const struct {
        const char* name;
        NetworkProvider::DOWNLOAD_TYPE type;
        bool other_address;  // else the user's "<target>.part"
    } cases[] = {
        {"the user's own, beside a result", NetworkProvider::kDownloadSplitVocals, false},
        {"the user's own, beside a file of ours", NetworkProvider::kDownloadMaterialAudio, false},
        {"another address's, beside a result", NetworkProvider::kDownloadSplitVocals, true},
    };
    const QByteArray body = standin::DownloadBody(5000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope;
        ASSERT_TRUE(scope.Started());
        QTemporaryDir folder;
        const QString target = folder.filePath("song_vocals.wav");
        const QString url = scope.standin().BaseUrl() + "/files/v.wav?size=5000";
        const QUrl old_address(scope.standin().BaseUrl() + "/files/old.wav?size=5000");
        const QString stranger = c.other_address ? DownloadPart::PathFor(old_address, target) : target + ".part";
        const QByteArray mine = "the user's own take, 1234 bytes long or so";
        QFile part(stranger);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(mine);
        part.close();
        test::ReplyRecorder replies;
        emit Bus()->SnReqDownloadFileByNet(url, target, c.type, "h", 0);
        ASSERT_EQ(AwaitOneOf(replies, {"DownloadSuccess", "DownloadFail"}, kSlowFetchMs), "DownloadSuccess");
        EXPECT_EQ(test::ReadAll(target), body);
        EXPECT_EQ(test::ReadAll(stranger), mine);
        EXPECT_EQ(FilesUnder(folder.path()),
                  QStringList({QFileInfo(target).fileName(), QFileInfo(stranger).fileName()}));
        EXPECT_EQ(test::RangeHeaders(scope), QStringList({""}));  // never resumed
    }
}

// Qt runs at most six connections to a host: a seventh download waits for one,
// and neither its stall time-out nor its rate floor counts that wait.
TEST_F(HostileDownloadTest, ADownloadWaitingForAConnectionDoesNotFail) {
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    const QString base = scope.standin().BaseUrl();
    // 16 KiB every 20 ms: several seconds each, far above the floor.
    constexpr int kSlowBytes = 2500000;
    test::ReplyRecorder replies;
    QStringList hashes;
    for (int i = 0; i < 6; ++i) {
        const QString path = Target(QStringLiteral("slow%1.bin").arg(i));
        Request(base + QStringLiteral("/files-slow/s%1.bin?size=%2").arg(i).arg(kSlowBytes), path,
                NetworkProvider::kDownloadMaterialAudio);
        hashes.append(path);
    }
    // Qt serves the latest queued request first: the seventh comes once all six
    // hold their connections.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            QSet<QString> flowing;
            for (const QVariantList& progress : replies.Of("DownloadProgress")) {
                flowing.insert(progress.value(4).toString());
            }
            return flowing.size() == 6;
        },
        kSlowFetchMs));
    const QString seventh = Target("seventh.png");
    Request(base + "/files/seventh.png?size=20000", seventh, NetworkProvider::kDownloadSingerAvatar);
    hashes.append(seventh);
    EXPECT_EQ(AwaitEnds(replies, hashes, 60000), QStringList(7, "DownloadSuccess").join(' ').toStdString());
    EXPECT_EQ(test::ReadAll(seventh), standin::DownloadBody(20000));
}

// The rate floor judges windows measured from the body's headers on: a steady
// sender at exactly the floor passes, also when it answers only after a while,
// and one 2 % below it fails. The window is scaled down to 6 s; a sender of 128
// bytes every 125 ms sends 49 chunks by a window's end when on time, of which 48
// make the floor, so a chunk may come up to 125 ms late; at 125 bytes every 125 ms
// even all 49 fall short.
TEST_F(HostileDownloadTest, TheRateFloorHoldsASenderAtExactlyTheFloor) {
    constexpr int kWindowMs = 6000;
    HttpLimits::SetRateWindowForTests(kWindowMs);
    HttpLimits::CapTimeoutsForTests(kWindowMs);
    const auto trickle = [](int bytes) {
        return QJsonArray{QJsonObject{{"delay_ms", 700}, {"chunk_bytes", bytes}, {"chunk_delay_ms", 125}}};
    };
    StandinScope scope(QJsonObject{{"/files/at-floor", trickle(128)}, {"/files/below", trickle(125)}});
    ASSERT_TRUE(scope.Started());
    const QString at_floor = Target("at-floor.wav");
    const QString below = Target("below.wav");
    test::ReplyRecorder replies;
    test::LogWatch log;
    // About 7 s at the floor: one whole window and part of the next.
    Request(scope.standin().BaseUrl() + "/files/at-floor.wav?size=7000", at_floor,
            NetworkProvider::kDownloadMaterialAudio);
    // Two windows' worth, so a fast first window cannot carry it.
    Request(scope.standin().BaseUrl() + "/files/below.wav?size=13000", below, NetworkProvider::kDownloadMaterialAudio);
    EXPECT_EQ(AwaitEnds(replies, {at_floor, below}, 4 * kWindowMs), "DownloadSuccess DownloadFail");
    EXPECT_EQ(test::ReadAll(at_floor), standin::DownloadBody(7000));
    EXPECT_FALSE(QFile::exists(below));
    EXPECT_TRUE(log.Text().contains("less than 6144 bytes in 6000 ms")) << log.Text().right(600).toStdString();
}

// Two addresses to one file of ours, the second asked for while the first runs:
// the second waits, then fetches its own body whole, never resuming from or
// standing for the first one's file, with ranges offered or not.
TEST_F(HostileDownloadTest, ASecondAddressToOneFileEndsAsItsOwnBody) {
    const struct {
        const char* name;
        const char* second;  // the second address, its size against the first's 100000
        qint64 size;
    } cases[] = {
        {"longer", "/files/b.wav?seed=2&size=150000", 150000},
        {"as long", "/files/b.wav?seed=2&size=100000", 100000},
        {"shorter", "/files/b.wav?seed=2&size=50000", 50000},
        {"longer, no ranges", "/files-plain/b.wav?seed=2&size=150000", 150000},
        {"as long, no ranges", "/files-plain/b.wav?seed=2&size=100000", 100000},
        {"shorter, no ranges", "/files-plain/b.wav?seed=2&size=50000", 50000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope;
        ASSERT_TRUE(scope.Started());
        const QString target = Target(QStringLiteral("Pop Beat.wav"));
        QFile::remove(target);
        test::ReplyRecorder replies;
        const QString base = scope.standin().BaseUrl();
        emit Bus()->SnReqDownloadFileByNet(base + "/files-slow/a.wav?seed=1&size=100000", target,
                                           NetworkProvider::kDownloadMaterialAudio, "a", 0);
        emit Bus()->SnReqDownloadFileByNet(base + c.second, target, NetworkProvider::kDownloadMaterialAudio, "b", 0);
        ASSERT_EQ(AwaitEnds(replies, {"a", "b"}, kSlowFetchMs * 2), "DownloadSuccess DownloadSuccess");
        EXPECT_TRUE(test::ReadAll(target) == standin::DownloadBody(c.size, 2));
        EXPECT_EQ(test::RangeHeaders(scope), QStringList({"", ""}));
        EXPECT_EQ(FilesUnder(dir_.path()), QStringList({"Pop Beat.wav"}));
    }
}

// A material whose file changed under the same title (a new address and MD5):
// the press fetches the new file, the row is ready, and a row made afresh (the
// next start) shows no download arrow.
TEST_F(HostileDownloadTest, AMaterialWhoseFileChangedUnderItsTitleGetsTheNewFile) {
    test::ScopedDataRoot root;
    StandinScope scope;
    ASSERT_TRUE(scope.Started());
    const auto beat = [&scope](const char* address, qint64 size, int seed) {
        auto material = std::make_shared<MaterialData>();
        material->type = QStringLiteral("beat");
        material->title = QStringLiteral("Pop Beat");
        material->url = scope.standin().BaseUrl() + QString::fromLatin1(address);
        const QByteArray body = standin::DownloadBody(size, seed);
        material->md5 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());
        material->file_size = size;
        return material;
    };
    const auto press_until_ready = [](const std::shared_ptr<MaterialData>& material) {
        MaterialDataItem row(material, true);
        row.show();
        test::WaitUntil([&row] { return row.button()->state() == MaterialItemBtn::kNotDownloaded; }, kSlowFetchMs);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        if (row.button()->state() != MaterialItemBtn::kNotDownloaded) {
            return false;
        }
        QTest::mouseClick(row.button(), Qt::LeftButton, {}, {9, 9});
        return test::WaitUntil([&row] { return row.button()->state() == MaterialItemBtn::kReady; }, kSlowFetchMs);
    };
    const auto old_beat = beat("/files/pop-1.wav?seed=1&size=100000", 100000, 1);
    ASSERT_TRUE(press_until_ready(old_beat));
    const struct {
        const char* name;
        const char* address;
        qint64 size;
    } changes[] = {
        {"a longer file", "/files/pop-2.wav?seed=2&size=150000", 150000},
        {"a file as long", "/files/pop-3.wav?seed=3&size=150000", 150000},
        {"a shorter file", "/files/pop-4.wav?seed=4&size=60000", 60000},
    };
    int seed = 2;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        const auto new_beat = beat(c.address, c.size, seed);
        ASSERT_TRUE(press_until_ready(new_beat));
        EXPECT_TRUE(test::ReadAll(MaterialFiles::MainFilePath(*new_beat)) == standin::DownloadBody(c.size, seed));
        MaterialDataItem next_start(new_beat, true);
        next_start.show();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(next_start.button()->state(), MaterialItemBtn::kReady);
        ++seed;
    }
}

// Many downloads asked at once of a host not met before: Qt connects for some of
// them and then leaves them queued. None fails before its request was sent,
// however long it waits for a connection.
TEST_F(HostileDownloadTest, ManyDownloadsAtOnceToAFreshHostAllSucceed) {
    // 16 KiB every 20 ms: each body lasts well past the one-second time-outs.
    constexpr int kSlowBytes = 2000000;
    for (const int count : {9, 15}) {
        SCOPED_TRACE(count);
        StandinScope scope;  // a port of its own: a fresh host for Qt
        ASSERT_TRUE(scope.Started());
        test::ReplyRecorder replies;
        test::LogWatch log;
        QStringList hashes;
        for (int i = 0; i < count; ++i) {
            const QString path = Target(QStringLiteral("picture-%1-%2.png").arg(count).arg(i));
            Request(scope.standin().BaseUrl() + QStringLiteral("/files-slow/p%1.png?size=%2").arg(i).arg(kSlowBytes),
                    path, NetworkProvider::kDownloadSingerAvatar);
            hashes.append(path);
        }
        EXPECT_EQ(AwaitEnds(replies, hashes, 120000), QStringList(count, "DownloadSuccess").join(' ').toStdString())
            << log.Text().right(1200).toStdString();
        EXPECT_EQ(scope.standin().RequestsTo("/files-slow/").size(), count);
        for (const QString& path : hashes) {
            EXPECT_EQ(QFileInfo(path).size(), kSlowBytes);
        }
    }
}

// The folder of a download removed or moved away while the body flows: the
// download fails at the first write after, not once the whole body has come.
TEST_F(HostileDownloadTest, AVanishingFolderFailsAtTheFirstWrite) {
    constexpr qint64 kSize = 4000000;  // about five seconds at 16 KiB every 20 ms
    const struct {
        const char* name;
        bool moved;  // else removed
    } cases[] = {{"removed", false}, {"moved away", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandinScope scope;
        ASSERT_TRUE(scope.Started());
        const QString folder = Target(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        test::ReplyRecorder replies;
        test::LogWatch log;
        HttpLimits::CapTimeoutsForTests(kSlowFetchMs);
        const QString url = scope.standin().BaseUrl() + QStringLiteral("/files-slow/v.wav?size=%1").arg(kSize);
        emit Bus()->SnReqDownloadFileByNet(url, folder + "/v.wav", NetworkProvider::kDownloadMaterialAudio, "v", 0);
        ASSERT_TRUE(test::WaitUntil([&] { return !replies.Of("DownloadProgress").isEmpty(); }, kSlowFetchMs));
        if (c.moved) {
            ASSERT_TRUE(QDir().rename(folder, folder + " elsewhere"));
        } else {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        ASSERT_EQ(AwaitOneOf(replies, {"DownloadSuccess", "DownloadFail"}, kSlowFetchMs), "DownloadFail");
        const qint64 received = replies.Of("DownloadProgress").last().value(1).toLongLong();
        std::printf("[ figures  ] %s: failed after %lld of %lld bytes\n", c.name, static_cast<long long>(received),
                    static_cast<long long>(kSize));
        EXPECT_LT(received, kSize / 2);
        EXPECT_TRUE(log.Text().contains("the part is gone from its folder")) << log.Text().right(600).toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + "/v.wav"));
        QDir(folder + " elsewhere").removeRecursively();
    }
}

}  // namespace
}  // namespace quorvel
