/*
 * Drives task rows for voice-to-MIDI and vocal separation jobs from the first status query to
 * success, failure, retry or close, then tests the result parser by itself. A test builds a row,
 * starts it, and plays the server by emitting signals on the shared ModelProvider, while a
 * recorder counts the queries, uploads and downloads the row asks for. Those signals reach
 * whichever row is listening, so the job's file hash in each one decides whether the row acts on
 * it. Result files are put on disk by the tests before the matching download is announced. Toasts,
 * labels, row signals and the files left behind show the outcome.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "../../../Quorvel_lib/files/file_size_limit.h"
#include "../../core/support/core_test_support.h"
#include "models/network/http/download_handle.h"
#include "models/service/track_module_service.h"
#include "task_test_support.h"
#include "util/data_paths.h"
#include "util/file_util.h"
#include "view/common/qv_toast.h"
#include "view/task/task_item.h"
#include "view/task/task_results.h"

namespace quorvel {
namespace {

using test::JobRequests;
using test::WaitUntil;

// A Standard MIDI File of three notes.
QByteArray ThreeNotes() {
    // Both byte strings here hold zero bytes, so their lengths are passed explicitly; without them
    // the text would end at the first zero.
    QByteArray track;
    // A note takes 9 bytes: 4 to start it at once with velocity 100, and 5 to end it. The delay 83
    // 60 is a variable-length number, 3 * 128 + 96 = 480 ticks, which is one quarter note at the
    // header's division of 01 e0, also 480.
    for (const char note : {60, 62, 64}) {
        track.append(QByteArray("\x00\x90", 2)).append(note).append(char(100));
        track.append(QByteArray("\x83\x60\x80", 3)).append(note).append(char(0));
    }
    // The end-of-track event, which a Standard MIDI File requires as the last event of a track.
    track.append(QByteArray("\x00\xff\x2f\x00", 4));
    // The 21 bytes are the 14-byte header chunk, the MTrk tag and the three high bytes of the
    // track length. The low byte is appended below, so the track must stay under 256 bytes. Here
    // it is 3 * 9 + 4 = 31, which makes the whole file 22 + 31 = 53 bytes.
    QByteArray smf("MThd\0\0\0\x06\0\0\0\x01\x01\xe0MTrk\0\0\0", 21);
    return smf.append(char(track.size())).append(track);
}

// Takes any JSON value for the MIDI field so that tests can pass a number where Base64 text
// belongs. The two curves have different lengths, 2 and 1, so that swapped sizes would show up.
QByteArray ResultJson(const QJsonValue& file_midi) {
    return QJsonDocument(QJsonObject{{"file_midi", file_midi},
                                     {"pitch", QJsonArray{110, 220}},
                                     {"consonant_dur", QJsonArray{0.05}}})
        .toJson();
}

// A second of silence, WAVE whatever the name says, made with sox.
QString WriteWav(const QString& path) {
    // The type is given with -t because callers pass names ending in .mp3, from which sox would
    // otherwise choose the format. One second at 8000 Hz, mono, 16 bits is 16,000 bytes of
    // samples.
    const QStringList args{"-n", "-r", "8000", "-c", "1", "-b", "16", "-t", "wav", path, "trim", "0", "1"};
    EXPECT_EQ(QProcess::execute("sox", args), 0);
    return path;
}

// Holds one row at a time together with its source file and model. Members are destroyed in
// reverse order, so the row goes before its model, the folder, the recorder and the scope it was
// created under.
class TaskItemTest : public ::testing::Test {
protected:
    // Building a second row destroys the first, so earlier pointers from here dangle and spies
    // must be attached to the new row. The source's bytes depend on the kind alone, so two rows of
    // the same kind share a hash, and two of different kinds do not. Voice-to-MIDI rows get no
    // export folder or format; the others export mp3 into the test's folder.
    TaskItem* NewRow(const QString& kind, float duration, const QString& name = QString(), bool curves = true) {
        source_ = test::WriteFile(dir_, "take.wav", QByteArray("voice take ") + kind.toUtf8());
        task_ = std::make_shared<TaskModel>(kind, source_, kind == "wav2midi" ? QString() : dir_.path(),
                                            kind == "wav2midi" ? QString() : QStringLiteral("mp3"), name, curves,
                                            duration, nullptr);
        row_ = std::make_unique<TaskItem>(task_, nullptr);
        return row_.get();
    }
    // Read from the current source file at the time of the call, so it names the job of the latest
    // NewRow.
    QString Hash() const { return FileUtil::FileMd5(source_); }
    // Emitting this object's signals stands for the server's replies; the row under test receives
    // them as it would in the program.
    ModelProvider* Bus() { return Singleton<ModelProvider>::Instance(); }
    // Starts the row and waits for the first query, sent once the file is read.
    void Begin(TaskItem* row) {
        // Counted relative to what was already sent, so a test can begin the same row again after
        // a failure.
        const int before = requests_.Count("check");
        row->Start(source_);
        EXPECT_TRUE(AwaitChecks(before + 1));
    }
    // Passes as soon as enough queries are recorded and does not notice extra ones. Tests that
    // need an exact number wait a little longer and then compare the count.
    bool AwaitChecks(int count) {
        return WaitUntil([&] { return requests_.Count("check") >= count; }, 3000);
    }

    test::TaskTestScope scope_;
    JobRequests requests_;
    QTemporaryDir dir_;
    QString source_;
    std::shared_ptr<TaskModel> task_;
    std::unique_ptr<TaskItem> row_;
};

TEST_F(TaskItemTest, RowTextsFollowTheDuration) {
    // The limits fit one query per 15 seconds of audio with a floor of 4: 900 s gives 60 and 120 s
    // gives 8, while 45 s gives 4 rather than 3. A duration of 0 also gets the floor, so a row of
    // unknown length can still poll.
    const struct {
        float duration;
        int limit;
        const char* wait;
    } cases[] = {{120, 8, "预计等待1min"}, {600, 40, "预计等待3min"}, {45, 4, "预计等待1min"},
                 {900, 60, "预计等待5min"}, {0, 4, "预计等待1min"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        TaskItem* row = NewRow("wav2midi", c.duration);
        row->UpdateUi(false);
        EXPECT_EQ(row->retry_limit(), c.limit);
        EXPECT_EQ(row->findChild<QLabel*>("time_label_")->text(), QString::fromUtf8(c.wait));
    }
    // A failed row swaps the waiting time for the retry control, and its name label is the given
    // name with the extension .wav.
    TaskItem* row = NewRow("wavsplit", 10, "伴奏");
    row->UpdateUi(true);
    EXPECT_EQ(row->findChild<QLabel*>("task_label_")->text(), "人声伴奏分离");
    EXPECT_EQ(row->findChild<QLabel*>("name_label")->text(), "伴奏.wav");
    EXPECT_EQ(row->findChild<QLabel*>("state_label")->text(), "已失败");
    EXPECT_FALSE(row->findChild<QCheckBox*>("retry_btn_")->isHidden());
    EXPECT_TRUE(row->findChild<QLabel*>("time_label_")->isHidden());
}

TEST_F(TaskItemTest, VoiceToMidiUploadsPollsDownloadsAndHandsOnTheResult) {
    TaskItem* row = NewRow("wav2midi", 120);
    QSignalSpy a2m(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnA2MTask);
    // The spy below would hold just the raw pointers, so this slot copies the values while the
    // signal is being delivered. A value of -1 would mark an array that came empty.
    QList<QVariantList> handed;
    QObject::connect(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnA2MTask, row,
            [&handed](QString path, const float* pitch, int size, const float* consonant, int consonant_size) {
                handed.append({path, size, size > 0 ? pitch[1] : -1.0F, consonant_size,
                               consonant_size > 0 ? consonant[0] : -1.0F});
            });
    QSignalSpy cancel(row, &TaskItem::TaskCancel);
    Begin(row);
    const QString hash = Hash();
    EXPECT_EQ(row->hash(), hash);
    EXPECT_TRUE(row->running());
    ASSERT_EQ(requests_.Of("check"), (QList<QVariantList>{{hash, true, "wav2midi", ""}}));

    // The upload request for another hash must be ignored: after both signals just one upload is
    // recorded.
    emit Bus()->SnRepTaskStartUpload("another");
    emit Bus()->SnRepTaskStartUpload(hash);
    ASSERT_EQ(requests_.Count("upload"), 1);
    EXPECT_EQ(requests_.Of("upload")[0].mid(1), (QVariantList{source_, 1, hash}));
    emit Bus()->SnRepUploadFileSuccessByNet("ok", hash);
    ASSERT_TRUE(AwaitChecks(2));
    // The condition can't come true, so this simply runs the event loop for 50 ms, giving a
    // surplus query time to appear.
    test::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(requests_.Count("check"), 2);  // one query after the wait, no more
    // The second argument was true in the opening query and is false in the follow-ups; a retry
    // sends true again.
    EXPECT_EQ(requests_.Of("check")[1].value(1), false);
    // One "check again" reply leads to one further query, sent after a delay, so the test waits
    // for it before giving the next reply.
    emit Bus()->SnRepTaskNeedCheckStatus(hash);
    ASSERT_TRUE(AwaitChecks(3));
    emit Bus()->SnRepTaskNeedCheckStatus(hash);
    ASSERT_TRUE(AwaitChecks(4));
    emit Bus()->SnRepTaskServerSuccess(hash, "http://h/r.json", false);
    const QString json = QDir::toNativeSeparators(DataPaths::TaskFileDir() + "/" + hash + ".json");
    ASSERT_EQ(requests_.Of("download"), (QList<QVariantList>{{"http://h/r.json", json, 9, hash}}));

    // The file has to be in place before success is announced, since the row reads it from the
    // path the signal carries.
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ResultJson(QString::fromLatin1(ThreeNotes().toBase64())));
    file.close();
    emit Bus()->SnRepDownloadSuccessByNet("http://h/r.json", json, NetworkProvider::kDownloadWav2MidiResult, hash);
    // TaskCancel is emitted on success too, so it serves here as the sign that the result has been
    // handled.
    ASSERT_TRUE(WaitUntil([&] { return cancel.count() == 1; }));
    const QString midi = QDir::toNativeSeparators(DataPaths::TaskFileDir() + "/" + hash + ".mid");
    ASSERT_EQ(handed.size(), 1);
    // Two pitch values with 220 as the second, and one consonant length of 0.05, as written by
    // ResultJson.
    EXPECT_EQ(handed[0], (QVariantList{midi, 2, 220.0F, 1, 0.05F}));
    EXPECT_EQ(a2m.count(), 1);
    QFile written(midi);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), ThreeNotes());
    EXPECT_TRUE(row->done());
    EXPECT_FALSE(row->running());
    EXPECT_EQ(scope_.ToastTexts().last(), "转换完成： " + source_);
}

TEST_F(TaskItemTest, WithoutCurvesTheResultCarriesNoArrays) {
    TaskItem* row = NewRow("wav2midi", 10, QString(), false);
    QList<QVariantList> handed;
    QObject::connect(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnA2MTask, row,
            [&handed](QString, const float* pitch, int size, const float* consonant, int consonant_size) {
                handed.append({pitch == nullptr, size, consonant == nullptr, consonant_size});
            });
    // No server success was emitted for this job: the row takes a finished download by its hash
    // and kind, without having asked for it.
    Begin(row);
    const QString json = test::WriteFile(dir_, "r.json", ResultJson(QString::fromLatin1(ThreeNotes().toBase64())));
    emit Bus()->SnRepDownloadSuccessByNet("u", json, NetworkProvider::kDownloadWav2MidiResult, Hash());
    ASSERT_TRUE(WaitUntil([&] { return !handed.isEmpty(); }));
    // The JSON does hold both arrays, so the null pointers and zero sizes come from the row's
    // curves setting and not from missing data.
    EXPECT_EQ(handed[0], (QVariantList{true, 0, true, 0}));
}

TEST_F(TaskItemTest, FailuresShowTheirTextAndTheRetryStartsAfresh) {
    TaskItem* row = NewRow("wav2midi", 0);
    QSignalSpy restart(row, &TaskItem::TaskRestart);
    Begin(row);
    const QString hash = Hash();
    // A duration of 0 gives a limit of 4. Begin sent query 1, these four replies bring queries 2
    // to 5, and the next reply goes over the limit and fails the job without a sixth query.
    for (int query = 2; query <= 5; ++query) {
        emit Bus()->SnRepTaskNeedCheckStatus(hash);
        ASSERT_TRUE(AwaitChecks(query));
    }
    emit Bus()->SnRepTaskNeedCheckStatus(hash);
    EXPECT_EQ(scope_.ToastTexts(), QStringList{"任务失败：超过最大重试次数"});
    EXPECT_FALSE(row->running());
    test::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(requests_.Count("check"), 5);

    row->findChild<QCheckBox*>("retry_btn_")->click();
    ASSERT_TRUE(WaitUntil([&] { return restart.count() == 1; }));
    // The retry has to reset the counter, or the first "check again" reply after it would fail the
    // job at once.
    EXPECT_EQ(row->retry_count(), 0);
    EXPECT_TRUE(row->running());
    EXPECT_EQ(requests_.Of("check").last().value(1), true);

    const struct {
        const char* name;
        std::function<void()> reply;
        const char* toast;
    } failures[] = {
        {"upload", [&] { emit Bus()->SnRepUploadFileFailByNet("e", hash); }, "任务失败：上传文件失败"},
        {"status", [&] { emit Bus()->SnRepCheckTaskStatusFailByNet(hash, "e"); }, "任务失败：检查状态失败"},
        {"download",
         [&] { emit Bus()->SnRepDownloadFailByNet("u", "e", NetworkProvider::kDownloadWav2MidiResult, hash); },
         "任务失败：文件下载失败"},
        {"bad result",
         [&] {
             // Here the download itself succeeds and the parse fails, because the MIDI field is a
             // number instead of text.
             const QString json = test::WriteFile(dir_, "bad.json", ResultJson(42));
             emit Bus()->SnRepDownloadSuccessByNet("u", json, NetworkProvider::kDownloadWav2MidiResult, hash);
         },
         "任务失败：midi文件解析失败"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Starts the same row anew for each failure, which also shows that a failed row can be
        // used again. The toasts are cleared after the start so that the comparison below sees
        // this failure alone.
        Begin(row);
        scope_.toasts.clear();
        failure.reply();
        ASSERT_TRUE(WaitUntil([&] { return !scope_.toasts.isEmpty(); }));
        EXPECT_EQ(scope_.toasts, (QList<QPair<int, QString>>{{kToastError, QString::fromUtf8(failure.toast)}}));
        EXPECT_EQ(row->findChild<QLabel*>("state_label")->text(), "已失败");
    }
}

TEST_F(TaskItemTest, TheDailyLimitRemovesTheRowAndOtherHashesChangeNothing) {
    TaskItem* row = NewRow("wav2midi", 60);
    QSignalSpy cancel(row, &TaskItem::TaskCancel);
    Begin(row);
    emit Bus()->SnRepTaskCountLimit("other");
    emit Bus()->SnRepCheckTaskStatusFailByNet("other", "e");
    emit Bus()->SnRepTaskServerSuccess("other", "u", false);
    emit Bus()->SnRepTaskNeedCheckStatus("other");
    test::WaitUntil([] { return false; }, 50);
    // The one request is the opening query: none of the four replies for another hash led to a
    // query, a download or a toast.
    EXPECT_EQ(requests_.requests.size(), 1);
    EXPECT_TRUE(scope_.toasts.isEmpty());
    EXPECT_TRUE(row->running());
    emit Bus()->SnRepTaskCountLimit(Hash());
    EXPECT_EQ(scope_.toasts, (QList<QPair<int, QString>>{{kToastError, "任务已取消：超出当日限制次数"}}));
    EXPECT_EQ(cancel.count(), 1);
}

TEST_F(TaskItemTest, SeparationDownloadsBothFilesBesideTheUsersOwn) {
    // The slash can't be part of a file name, so the results are expected under the name with an
    // underscore in its place. The vocals' name is already taken by a file of the user's.
    TaskItem* row = NewRow("wavsplit", 60, "伴奏/1");
    test::WriteFile(dir_, "伴奏_1_vocals.mp3", "the user's own");
    QSignalSpy success(row, &TaskItem::TaskSuccess);
    QSignalSpy split(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnWaveSplit);
    Begin(row);
    const QString hash = Hash();
    // The flag tells the two results apart: true leads to the accompaniment download, false to the
    // vocals.
    emit Bus()->SnRepTaskServerSuccess(hash, "http://h/a", true);
    emit Bus()->SnRepTaskServerSuccess(hash, "http://h/v", false);
    const QString bgm = QDir::toNativeSeparators(dir_.filePath("伴奏_1_bgm.mp3"));
    // The name is wished for; the download takes a free one when it ends.
    const QString wished = QDir::toNativeSeparators(dir_.filePath("伴奏_1_vocals.mp3"));
    const QString vocals = QDir::toNativeSeparators(dir_.filePath("伴奏_1_vocals (2).mp3"));
    ASSERT_EQ(requests_.Of("download"),
              (QList<QVariantList>{{"http://h/a", bgm, 10, hash}, {"http://h/v", wished, 11, hash}}));
    // The file is written while the arguments are evaluated, so it exists by the time the row
    // hears of it. One result is not enough for success.
    emit Bus()->SnRepDownloadSuccessByNet("http://h/a", WriteWav(bgm), NetworkProvider::kDownloadSplitAccompaniment,
                                          hash);
    EXPECT_EQ(success.count(), 0);
    emit Bus()->SnRepDownloadSuccessByNet("http://h/v", WriteWav(vocals), NetworkProvider::kDownloadSplitVocals, hash);
    ASSERT_EQ(success.count(), 1);
    EXPECT_EQ(split.count(), 2);
    // The vocals are handed on first although the accompaniment arrived first, and under the path
    // the download reported, not the one that was wished for.
    EXPECT_EQ(split[0][0].toString(), vocals);
    EXPECT_EQ(split[1][0].toString(), bgm);
    EXPECT_EQ(scope_.ToastTexts().last(), "分离完成： " + source_);

    // Both downloads of this job fail, yet one toast is shown: the second failure reaches a row
    // that has already failed.
    TaskItem* failing = NewRow("wavsplit", 60);
    Begin(failing);
    scope_.toasts.clear();
    emit Bus()->SnRepDownloadFailByNet("a", "e", NetworkProvider::kDownloadSplitAccompaniment, Hash());
    emit Bus()->SnRepDownloadFailByNet("v", "e", NetworkProvider::kDownloadSplitVocals, Hash());
    EXPECT_EQ(scope_.ToastTexts(), QStringList{"任务失败：文件下载失败"});
}

TEST_F(TaskItemTest, ASeparationResultThatIsNoAudioFailsTheJobAndGoes) {
    TaskItem* row = NewRow("wavsplit", 60);
    QSignalSpy success(row, &TaskItem::TaskSuccess);
    QSignalSpy split(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnWaveSplit);
    Begin(row);
    const QString hash = Hash();
    // The server's page came whole, as long as it said, but it is no audio.
    const QString page = test::WriteFile(dir_, "take_bgm.mp3", "<html>busy, try later</html>");
    // This half is real audio, so the failure can come from the page alone.
    const QString vocals = WriteWav(dir_.filePath("take_vocals.mp3"));
    emit Bus()->SnRepDownloadSuccessByNet("http://h/a", page, NetworkProvider::kDownloadSplitAccompaniment, hash);
    emit Bus()->SnRepDownloadSuccessByNet("http://h/v", vocals, NetworkProvider::kDownloadSplitVocals, hash);
    EXPECT_EQ(success.count(), 0);
    EXPECT_EQ(split.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(page));
    EXPECT_EQ(scope_.ToastTexts(), QStringList{"任务失败：文件下载失败"});
    EXPECT_EQ(row->findChild<QLabel*>("state_label")->text(), "已失败");
    EXPECT_FALSE(row->running());
}

TEST_F(TaskItemTest, ACancelledJobEndsItsResultDownloads) {
    TaskItem* row = NewRow("wavsplit", 60);
    Begin(row);
    // Announces a running download the way the network side does, handing the row a shared handle,
    // and returns the same handle so the test can see whether the row cancelled it.
    const auto start = [this](NetworkProvider::DOWNLOAD_TYPE type, const QString& hash) {
        auto handle = std::make_shared<DownloadHandle>();
        emit Bus()->SnRepDownloadStart("u", type, hash, handle);
        return handle;
    };
    const auto vocals = start(NetworkProvider::kDownloadSplitVocals, Hash());
    const auto other_job = start(NetworkProvider::kDownloadSplitVocals, "another hash");
    // The hash matches but the kind is not a separation result, so closing the row must leave it
    // running. The handle above it differs the other way round: right kind, wrong hash.
    const auto other_kind = start(NetworkProvider::kDownloadUserAvatar, Hash());
    QTest::mouseClick(row->findChild<QPushButton*>("close_btn_"), Qt::LeftButton);
    EXPECT_TRUE(vocals->cancelled());
    EXPECT_FALSE(other_job->cancelled());
    EXPECT_FALSE(other_kind->cancelled());
}

// A separation that fails or is closed before both results are in leaves no half
// of its result in the person's folder: the other download ends, a result already
// there goes, and one that lands after the failure goes too, so a retry does not
// end in "song_vocals (2)" beside a stray "song_vocals".
TEST_F(TaskItemTest, ASeparationThatEndsUnfinishedLeavesNoHalfResult) {
    const auto start = [this](NetworkProvider::DOWNLOAD_TYPE type) {
        auto handle = std::make_shared<DownloadHandle>();
        emit Bus()->SnRepDownloadStart("u", type, Hash(), handle);
        return handle;
    };
    // With no name given, the results are named after the source file, take.wav.
    const QString vocals = dir_.filePath("take_vocals.mp3");
    const QString bgm = dir_.filePath("take_bgm.mp3");

    // The vocals came, the accompaniment fails.
    TaskItem* row = NewRow("wavsplit", 60);
    Begin(row);
    start(NetworkProvider::kDownloadSplitAccompaniment);
    start(NetworkProvider::kDownloadSplitVocals);
    // The vocals are complete on disk at this point, so the failure that follows has a finished
    // file to remove and not just a download to stop.
    emit Bus()->SnRepDownloadSuccessByNet("v", WriteWav(vocals), NetworkProvider::kDownloadSplitVocals, Hash());
    emit Bus()->SnRepDownloadFailByNet("a", "e", NetworkProvider::kDownloadSplitAccompaniment, Hash());
    EXPECT_FALSE(QFileInfo::exists(vocals));
    EXPECT_EQ(scope_.ToastTexts(), QStringList{"任务失败：文件下载失败"});

    // The accompaniment fails first: the vocals' download ends, and should it
    // land all the same, it goes.
    scope_.toasts.clear();
    row = NewRow("wavsplit", 60);
    // Attached after NewRow, because the previous row was destroyed by it.
    QSignalSpy success(row, &TaskItem::TaskSuccess);
    Begin(row);
    const auto late_bgm = start(NetworkProvider::kDownloadSplitAccompaniment);
    const auto late_vocals = start(NetworkProvider::kDownloadSplitVocals);
    emit Bus()->SnRepDownloadFailByNet("a", "e", NetworkProvider::kDownloadSplitAccompaniment, Hash());
    EXPECT_TRUE(late_vocals->cancelled());
    // A cancelled download may already have finished, so the row still has to handle its success:
    // it deletes the file and reports neither success nor a second failure.
    emit Bus()->SnRepDownloadSuccessByNet("v", WriteWav(vocals), NetworkProvider::kDownloadSplitVocals, Hash());
    EXPECT_FALSE(QFileInfo::exists(vocals));
    EXPECT_EQ(success.count(), 0);
    EXPECT_EQ(scope_.ToastTexts(), QStringList{"任务失败：文件下载失败"});

    // Closed while the vocals still come: the accompaniment there goes.
    row = NewRow("wavsplit", 60);
    Begin(row);
    start(NetworkProvider::kDownloadSplitAccompaniment);
    const auto closed_vocals = start(NetworkProvider::kDownloadSplitVocals);
    // The first result is in and the job still runs, so closing it must both cancel the vocals and
    // delete this file.
    emit Bus()->SnRepDownloadSuccessByNet("a", WriteWav(bgm), NetworkProvider::kDownloadSplitAccompaniment, Hash());
    QTest::mouseClick(row->findChild<QPushButton*>("close_btn_"), Qt::LeftButton);
    EXPECT_TRUE(closed_vocals->cancelled());
    EXPECT_FALSE(QFileInfo::exists(bgm));

    // A finished job keeps both.
    row = NewRow("wavsplit", 60);
    Begin(row);
    // Guards against a cleanup that goes too far: once both results are in, neither file may be
    // removed.
    emit Bus()->SnRepDownloadSuccessByNet("a", WriteWav(bgm), NetworkProvider::kDownloadSplitAccompaniment, Hash());
    emit Bus()->SnRepDownloadSuccessByNet("v", WriteWav(vocals), NetworkProvider::kDownloadSplitVocals, Hash());
    EXPECT_TRUE(QFileInfo::exists(bgm));
    EXPECT_TRUE(QFileInfo::exists(vocals));
}

// The folder went away while the server worked: the job says which folder, and
// fetches nothing.
TEST_F(TaskItemTest, ASeparationWhoseFolderIsGoneFailsNamingIt) {
    const QString gone = dir_.filePath("gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    // Called for the source file it writes; its row is replaced below by one that exports into the
    // folder about to disappear.
    NewRow("wavsplit", 60);
    task_ = std::make_shared<TaskModel>("wavsplit", source_, gone, "mp3", QString(), true, 60, nullptr);
    row_ = std::make_unique<TaskItem>(task_, nullptr);
    TaskItem* row = row_.get();
    Begin(row);
    // Removed after the start, because the row must pass its own folder check first and meet the
    // loss when the results come back.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    QSignalSpy failed(row, &TaskItem::TaskFail);
    // Both results come back; each finds the folder gone, the row says so once.
    emit Bus()->SnRepTaskServerSuccess(Hash(), "http://h/a", true);
    emit Bus()->SnRepTaskServerSuccess(Hash(), "http://h/v", false);
    EXPECT_TRUE(requests_.Of("download").isEmpty());
    const QList<QPair<int, QString>> one_failure{
        {kToastError, "任务失败：导出目录不存在：" + QDir::toNativeSeparators(gone)}};
    EXPECT_EQ(scope_.toasts, one_failure);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(row->findChild<QLabel*>("state_label")->text(), "已失败");

    // The retry looks at the folder before it asks the service anything.
    scope_.toasts.clear();
    // Remembered so that the checks below can tell whether the retry sent a query, whatever was
    // sent before.
    const int checks = requests_.Count("check");
    row->findChild<QCheckBox*>("retry_btn_")->click();
    // Compared without waiting: the retry fails during the click itself. TaskFail is emitted a
    // second time, as this is a new failure and not a repeat of the first.
    EXPECT_EQ(scope_.toasts, one_failure);
    EXPECT_EQ(failed.count(), 2);
    EXPECT_FALSE(row->running());
    test::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(requests_.Count("check"), checks);
    EXPECT_EQ(row->findChild<QLabel*>("state_label")->text(), "已失败");

    // With the folder back, the retry starts the job afresh.
    ASSERT_TRUE(QDir().mkpath(gone));
    row->findChild<QCheckBox*>("retry_btn_")->click();
    EXPECT_TRUE(AwaitChecks(checks + 1));
}

TEST(TaskResultsTest, AResultParsesOnlyWithABase64Midi) {
    QTemporaryDir dir;
    const QString midi = dir.filePath("out.mid");
    // The cut case keeps 30 of the file's 53 bytes: the 22 bytes of headers and 8 of the 31 track
    // bytes they promise. Its Base64 is valid, so the MIDI content has to be checked as well as
    // the encoding.
    const struct {
        const char* name;
        QByteArray json;
        bool ok;
    } cases[] = {
        {"valid", ResultJson(QString::fromLatin1(ThreeNotes().toBase64())), true},
        {"missing", QJsonDocument(QJsonObject{{"pitch", QJsonArray{1}}}).toJson(), false},
        {"not text", ResultJson(12), false},
        {"not base64", ResultJson("@@@ not base64 @@@"), false},
        {"empty", ResultJson(""), false},
        // Base64 of bytes that are no MIDI file, or one cut short: the job would
        // say it was done and the track view then could not read it.
        {"not midi", ResultJson(QString::fromLatin1(QByteArray("hello world").toBase64())), false},
        {"cut short", ResultJson(QString::fromLatin1(ThreeNotes().left(30).toBase64())), false},
        {"not json", "{ broken", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The valid case leaves a MIDI file behind; without this, the later cases would find it
        // and seem to have written one.
        QFile::remove(midi);
        const QString json = test::WriteFile(dir, "r.json", c.json);
        const VoiceToMidiResult result = ParseVoiceToMidiResult(json, midi, true);
        EXPECT_EQ(result.ok, c.ok);
        // The file's presence must agree with the result: a refused result leaves no MIDI file at
        // the target path.
        EXPECT_EQ(QFileInfo::exists(midi), c.ok);
        if (c.ok) {
            EXPECT_EQ(result.pitch, (std::vector<float>{110.0F, 220.0F}));
            EXPECT_EQ(result.consonant_dur, (std::vector<float>{0.05F}));
        }
    }
    // The JSON file does not exist, which must give a failed result like any other unreadable one.
    EXPECT_FALSE(ParseVoiceToMidiResult(dir.filePath("gone.json"), midi, true).ok);
}

// The disk fills while the MIDI file is written: no success with a cut file.
TEST(TaskResultsTest, AMidiFileThatCannotBeWrittenWholeFailsTheResult) {
    QTemporaryDir dir;
    // Written before the limit below takes hold, since this JSON is itself longer than 16 bytes.
    const QString json = test::WriteFile(dir, "r.json", ResultJson(QString::fromLatin1(ThreeNotes().toBase64())));
    const QString midi = dir.filePath("out.mid");
    VoiceToMidiResult result;
    {
        // The MIDI file has 53 bytes, so writing it must break off part way. The block destroys
        // the limit object before the checks run.
        test::FileSizeLimit full_disk(16);  // below the MIDI file's size
        ASSERT_TRUE(full_disk.applied());
        result = ParseVoiceToMidiResult(json, midi, true);
    }
    EXPECT_FALSE(result.ok);
    // The part that did fit must be gone too, or a cut file would remain under the result's name.
    EXPECT_FALSE(QFileInfo::exists(midi));
}

}  // namespace
}  // namespace quorvel
