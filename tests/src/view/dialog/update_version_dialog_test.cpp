/*
 * Drives the update dialog by clicking its named buttons and by emitting the download signals of
 * the ModelProvider singleton, then checks what the fakes recorded: download requests, toasts,
 * process starts and quits. Pressing post_bt leads either to a file already in the update folder
 * or to a download. A file that passes its digests is handed to a started process and the editor
 * quits. Refusals, failures and cancels must leave the dialog open and ready for another try.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "../../services/services_test_support.h"
#include "models/network/http/download_handle.h"
#include "online_dialog_support.h"
#include "util/data_paths.h"
#include "view/dialog/update_version_dialog.h"

namespace quorvel {
namespace {

// InstallerPath repeats the last part of this address, because the dialog is expected to save
// under that name. Change both together.
const QString kUrl = QStringLiteral("https://127.0.0.1:9/files/Quorvel-1.2.6.zip");
// Release computes its MD5 from these bytes, so a file with exactly this content passes and any
// other test content fails.
const QByteArray kPackage("the installer of build 44");

// Holds the fakes as members, so each test starts with new ones. The helpers reach the dialog only
// through object names and signals, which ties the tests to those names.
class UpdateVersionDialogTest : public ::testing::Test {
protected:
    AppVersionInfo Release(bool forced = false) const {
        AppVersionInfo release;
        release.forced = forced;
        release.url = kUrl;
        release.name = QStringLiteral("1.2.6");
        release.content = QStringLiteral("更快的合成");
        release.build_id = 44;
        // The dialog's megabyte is 1024000 bytes: 10240000 / 1024000 gives the "10.0 MB" expected
        // in the progress text.
        release.size = 10240000;
        release.md5 = test::Md5Hex(kPackage);
        return release;
    }
    // The caller keeps the result in a QPointer, because a dialog that closes deletes itself. One
    // that is still open at the end of a test has to be deleted there.
    UpdateVersionDialog* Open(const AppVersionInfo& release) {
        auto* dialog = new UpdateVersionDialog(release);
        dialog->show();
        return dialog;
    }
    static QString InstallerPath() { return DataPaths::AppUpdateDir() + QStringLiteral("/Quorvel-1.2.6.zip"); }
    static QPushButton* Button(QWidget* dialog, const char* name) {
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static void Click(QWidget* dialog, const char* name) { QTest::mouseClick(Button(dialog, name), Qt::LeftButton); }
    static QString Label(QWidget* dialog, const char* name) {
        return dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // isVisible is also false when the dialog itself is hidden, so an expected false means
    // something only while the dialog is on screen.
    static bool Shown(QWidget* dialog, const char* name) { return Button(dialog, name)->isVisible(); }
    // Reports a total of twice the bytes done, so a bar that followed this total would stand at 50
    // every time. In the row with no announced size the bar must stay at 0, which shows that the
    // total of the notice is not used.
    static void Progress(qint64 done, NetworkProvider::DOWNLOAD_TYPE type = NetworkProvider::kDownloadInstaller) {
        emit Singleton<ModelProvider>::Instance()->SnRepDownloadProgressChangedByNet(kUrl, done, done * 2, type,
                                                                                     QString());
    }
    static void Fail(const QString& text) {
        emit Singleton<ModelProvider>::Instance()->SnRepDownloadFailByNet(kUrl, text,
                                                                         NetworkProvider::kDownloadInstaller, QString());
    }
    // A closed dialog is only marked for deletion. This carries the deletion out while the
    // fixture's fakes still exist, since members are destroyed after TearDown.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    test::SettingsScope settings_;
    test::DesktopRecorder desktop_;
    test::FakeDownloads downloads_;
    // True provides an opener on PATH, which the hand-over needs. The test without an opener lays
    // a false scope over this one.
    test::ScopedPath path_{true};
};

TEST_F(UpdateVersionDialogTest, ProgressCountsAgainstTheAnnouncedSize) {
    struct Case {
        qint64 done;
        qint64 size;
        int bar;
        const char* text;
    };
    const Case cases[] = {
        {5120000, 10240000, 50, "5.0 MB / 10.0 MB"},
        {1536000, 3072000, 50, "1.5 MB / 3.0 MB"},
        {1024000, 0, 0, "1.0 MB / 0.0 MB"},  // no size: the bar stays
    };
    for (const Case& c : cases) {
        AppVersionInfo release = Release();
        release.size = c.size;
        QPointer<UpdateVersionDialog> dialog = Open(release);
        EXPECT_EQ(dialog->size(), QSize(360, 360));
        Click(dialog, "post_bt");
        ASSERT_TRUE(dialog->IsDownloading());
        Progress(c.done);
        auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("download_progressbar"));
        EXPECT_EQ(bar->value(), c.bar) << c.text;
        EXPECT_EQ(Label(dialog, "progress_text_label"), QString::fromUtf8(c.text));
        // Other downloads' notices are not the dialog's.
        Progress(c.done / 2, NetworkProvider::kDownloadEventPicture);
        // Had the picture notice been accepted, the first row would now read 25 and 2.5 MB, as it
        // reported half the bytes.
        EXPECT_EQ(bar->value(), c.bar);
        EXPECT_EQ(Label(dialog, "progress_text_label"), QString::fromUtf8(c.text));
        delete dialog.data();
    }
}

TEST_F(UpdateVersionDialogTest, ForcedReleaseNeverOffersIgnoreOrClose) {
    // Each pass takes one dialog through idle, downloading, cancelled, downloading again and
    // failed. Whenever it is idle, the ignore and close buttons must follow the forced flag, so
    // coming back from a download must not bring them up for a forced release.
    for (const bool forced : {false, true}) {
        QPointer<UpdateVersionDialog> dialog = Open(Release(forced));
        EXPECT_EQ(Label(dialog, "version_num_label"), QStringLiteral("更新版本：1.2.6"));
        EXPECT_EQ(Shown(dialog, "ignore_bt"), !forced);
        EXPECT_EQ(Shown(dialog, "close_bt"), !forced);
        EXPECT_FALSE(Shown(dialog, "cancel_bt"));
        Click(dialog, "post_bt");
        EXPECT_TRUE(Shown(dialog, "cancel_bt"));
        EXPECT_FALSE(Shown(dialog, "post_bt"));
        EXPECT_FALSE(Shown(dialog, "ignore_bt"));
        // A cancel returns to the idle buttons without a toast. The count at the end allows one
        // toast per pass, and the failure below uses it.
        Click(dialog, "cancel_bt");
        EXPECT_FALSE(dialog->IsDownloading());
        EXPECT_EQ(Shown(dialog, "ignore_bt"), !forced);
        EXPECT_EQ(Shown(dialog, "close_bt"), !forced);
        Click(dialog, "post_bt");
        Fail(QStringLiteral("网络连接失败"));
        EXPECT_FALSE(dialog->IsDownloading());
        EXPECT_TRUE(Shown(dialog, "post_bt"));
        EXPECT_EQ(Shown(dialog, "ignore_bt"), !forced);
        EXPECT_EQ(Shown(dialog, "close_bt"), !forced);
        delete dialog.data();
    }
    // Each failure shows its own text at level 3.
    ASSERT_EQ(desktop_.toasts.size(), 2);
    EXPECT_EQ(desktop_.toasts[0], qMakePair(3, QStringLiteral("网络连接失败")));
}

TEST_F(UpdateVersionDialogTest, ReturnUpdatesAndNeverClosesOrIgnores) {
    for (const bool forced : {false, true}) {
        QPointer<UpdateVersionDialog> dialog = Open(Release(forced));
        // Whichever button has the focus, Return is "立即更新".
        Button(dialog, "ignore_bt")->setFocus();
        QTest::keyClick(dialog, Qt::Key_Return);
        // The pointer is checked before each use, because a dialog that had closed and been
        // deleted would leave it null.
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(dialog->IsDownloading());
        // While downloading it presses nothing: no cancel, no close.
        QTest::keyClick(dialog, Qt::Key_Return);
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(dialog->IsDownloading());
        EXPECT_TRUE(dialog->isVisible());
        delete dialog.data();
    }
    // -1 is the fallback given to the read, so getting it back means that no build was stored as
    // ignored.
    EXPECT_EQ(Singleton<ModelProvider>::Instance()->GetIntSetting("app_version", "app_version_ignore_version_code", -1),
              -1);
}

// Escape is the cancelling button the person sees: "取消" while downloading (the
// dialog stays, the download stops), the close button when idle, and nothing at
// all for a forced release, which shows no way past it.
TEST_F(UpdateVersionDialogTest, EscapePressesOnlyTheCancelShown) {
    struct Case {
        const char* name;
        bool forced;
        bool downloading;
        bool closes;
    };
    const Case cases[] = {
        {"idle", false, false, true},
        {"forced, idle", true, false, false},
        {"downloading", false, true, false},
        {"forced, downloading", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<UpdateVersionDialog> dialog = Open(Release(c.forced));
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        // Made for every row, so that cancelled can be read in the idle ones too, where it must
        // stay false.
        const auto download = std::make_shared<DownloadHandle>();
        if (c.downloading) {
            Click(dialog, "post_bt");
            // This notice gives the dialog the handle of the running download. Cancelling acts on
            // that handle, so without the notice there would be nothing to check.
            emit Singleton<ModelProvider>::Instance()->SnRepDownloadStart(kUrl, NetworkProvider::kDownloadInstaller,
                                                                           QString(), download);
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Closing only schedules the deletion. Running the deferred deletes here makes the
        // QPointer null for a closed dialog and leaves it set for one that stayed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialog.isNull(), c.closes);
        // The dialog is gone in this row, so only the spy, which keeps its recorded arguments, can
        // still be asked. The checks after this block would dereference a null pointer.
        if (c.closes) {
            ASSERT_EQ(finished.size(), 1);
            EXPECT_EQ(finished[0][0].toInt(), int(QDialog::Rejected));
            continue;
        }
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_FALSE(dialog->IsDownloading());
        // The handle is cancelled exactly in the rows that were downloading. A forced release may
        // therefore still be cancelled, though not closed.
        EXPECT_EQ(download->cancelled(), c.downloading);
        EXPECT_TRUE(Shown(dialog, "post_bt"));
        delete dialog.data();
    }
    // Escape never ignores the release.
    EXPECT_EQ(Singleton<ModelProvider>::Instance()->GetIntSetting("app_version", "app_version_ignore_version_code", -1),
              -1);
}

TEST_F(UpdateVersionDialogTest, CancelStopsTheDownloadAndItsLaterNoticesAreIgnored) {
    QPointer<UpdateVersionDialog> dialog = Open(Release());
    Click(dialog, "post_bt");
    // First order of events: the handle arrives while the download is wanted, and the cancel that
    // follows must reach it.
    const auto download = std::make_shared<DownloadHandle>();
    emit Singleton<ModelProvider>::Instance()->SnRepDownloadStart(kUrl, NetworkProvider::kDownloadInstaller, QString(),
                                                                   download);
    Click(dialog, "cancel_bt");
    EXPECT_FALSE(dialog->IsDownloading());
    EXPECT_TRUE(download->cancelled());
    // A cancel quicker than the download's start still ends it.
    Click(dialog, "post_bt");
    Click(dialog, "cancel_bt");
    // Second order: the cancel came before any handle was known, so the dialog has to remember it
    // and cancel the handle as soon as it arrives.
    const auto late = std::make_shared<DownloadHandle>();
    emit Singleton<ModelProvider>::Instance()->SnRepDownloadStart(kUrl, NetworkProvider::kDownloadInstaller, QString(),
                                                                   late);
    EXPECT_TRUE(late->cancelled());
    Fail(QStringLiteral("已取消"));
    // The file has the right content, so its digest would pass. Only the earlier cancel can keep
    // the success notice below from leading to a hand-over.
    ASSERT_TRUE(test::WriteFile(InstallerPath(), kPackage));
    emit Singleton<ModelProvider>::Instance()->SnRepDownloadSuccessByNet(kUrl, InstallerPath(),
                                                                        NetworkProvider::kDownloadInstaller, QString());
    // A hand-over may come some time after the notice, so its absence is checked only after a
    // short wait.
    QTest::qWait(50);
    EXPECT_TRUE(desktop_.toasts.isEmpty());
    EXPECT_TRUE(desktop_.starts.isEmpty());
    EXPECT_FALSE(dialog.isNull());
    delete dialog.data();
}

TEST_F(UpdateVersionDialogTest, IgnoreStoresTheBuildAndRejects) {
    // Not deleted in this test: ignoring closes the dialog, and TearDown then runs its deferred
    // deletion.
    QPointer<UpdateVersionDialog> dialog = Open(Release());
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    Click(dialog, "ignore_bt");
    ASSERT_EQ(finished.size(), 1);
    // 0 is QDialog::Rejected, the same result as closing. The stored build id, 44 from Release, is
    // what tells ignoring apart.
    EXPECT_EQ(finished[0][0].toInt(), 0);
    EXPECT_EQ(Singleton<ModelProvider>::Instance()->GetIntSetting("app_version", "app_version_ignore_version_code", -1),
              44);
}

// What the update folder holds when "立即更新" is pressed, and what follows.
TEST_F(UpdateVersionDialogTest, OnlyAVerifiedInstallerIsHandedOver) {
    // One row describes the folder before the click, the bytes a download would deliver, the
    // digests announced and whether the installer may be started.
    struct Case {
        const char* name;
        QByteArray left_in_folder;  // empty: no file
        QByteArray downloaded;      // empty: no download expected
        QString md5;
        QString sha256;
        bool started;
    };
    // These bytes match none of the digests used. They serve both as a stale file in the folder
    // and as a bad download.
    const QByteArray wrong("a file left by an earlier attempt");
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(kPackage, QCryptographicHash::Sha256).toHex());
    const Case cases[] = {
        {"right file in the folder", kPackage, {}, test::Md5Hex(kPackage), {}, true},
        {"wrong file, downloaded again", wrong, kPackage, test::Md5Hex(kPackage), sha, true},
        {"download fails the digest", {}, wrong, test::Md5Hex(kPackage), {}, false},
        {"MD5 right, SHA-256 wrong", kPackage, wrong, test::Md5Hex(kPackage), QString(64, QLatin1Char('0')), false},
        {"no digest given", kPackage, {}, QString(), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folder and recorders are shared by all rows, so they are reset first. A file or count
        // left from the row before would otherwise decide this one.
        QFile::remove(InstallerPath());
        desktop_.starts.clear();
        desktop_.quits = 0;
        downloads_.requests.clear();
        if (!c.left_in_folder.isEmpty()) {
            ASSERT_TRUE(test::WriteFile(InstallerPath(), c.left_in_folder));
        }
        AppVersionInfo release = Release();
        release.md5 = c.md5;
        release.sha256 = c.sha256;
        QPointer<UpdateVersionDialog> dialog = Open(release);
        // Set before the click, because the click may trigger the request. It answers at once with
        // the row's bytes.
        downloads_.on_request = [&](const test::FakeDownloads::Request& request) {
            // A stale file that failed its digest must already be removed when the new download is
            // asked for.
            EXPECT_FALSE(request.file_existed_when_asked);
            test::FakeDownloads::Succeed(request, c.downloaded);
        };
        Click(dialog, "post_bt");
        // A started installer ends in a quit, a refused one in an idle dialog with post_bt enabled
        // again. Either ends the wait, and the checks below tell which it was.
        test::WaitUntil([&] { return desktop_.quits > 0 || (!dialog->IsDownloading() && Button(dialog, "post_bt")->isEnabled()); });
        // Leaves time for a second start or quit to be counted, since exactly one of each is
        // allowed.
        QTest::qWait(20);
        // No request is expected in two rows: when the file in the folder already passes, and when
        // no digest is given to check a download against.
        if (c.downloaded.isEmpty()) {
            EXPECT_TRUE(downloads_.requests.isEmpty());
        } else {
            ASSERT_EQ(downloads_.requests.size(), 1);
            EXPECT_EQ(downloads_.requests[0].url, kUrl);
            EXPECT_EQ(downloads_.requests[0].path, InstallerPath());
            EXPECT_EQ(downloads_.requests[0].type, NetworkProvider::kDownloadInstaller);
            EXPECT_EQ(downloads_.requests[0].hash_id, QString());
        }
        EXPECT_EQ(desktop_.starts.size(), c.started ? 1 : 0);
        EXPECT_EQ(desktop_.quits, c.started ? 1 : 0);
        // A refused installer is not left behind (a digest-less release touches nothing).
        EXPECT_EQ(QFile::exists(InstallerPath()), c.started || c.md5.isEmpty());
        delete dialog.data();
    }
}

TEST_F(UpdateVersionDialogTest, AnInstallerNameThatLeavesTheFolderIsRefused) {
    // The first name decodes to ../../planted.sh, which would climb out of the update folder. The
    // second address ends in a slash and so gives no file name.
    for (const char* url : {"https://127.0.0.1:9/files/..%2F..%2Fplanted.sh", "https://127.0.0.1:9/files/"}) {
        AppVersionInfo release = Release();
        release.url = QString::fromLatin1(url);
        QPointer<UpdateVersionDialog> dialog = Open(release);
        Click(dialog, "post_bt");
        EXPECT_FALSE(dialog->IsDownloading()) << url;
        delete dialog.data();
    }
    // Both are refused before any request is made, each with its own toast at level 3.
    EXPECT_TRUE(downloads_.requests.isEmpty());
    ASSERT_EQ(desktop_.toasts.size(), 2);
    EXPECT_EQ(desktop_.toasts[0].first, 3);
}

// A desktop without an opener: nothing could open the package once the editor
// had gone, so the editor stays and says where the package lies.
TEST_F(UpdateVersionDialogTest, WithoutAnOpenerTheEditorStaysAndNamesThePackage) {
    // A valid package is already in the folder, so the click goes straight to the hand-over
    // without a download.
    ASSERT_TRUE(test::WriteFile(InstallerPath(), kPackage));
    const test::ScopedPath no_opener(false);
    QPointer<UpdateVersionDialog> dialog = Open(Release());
    Click(dialog, "post_bt");
    ASSERT_TRUE(test::WaitUntil([&] { return !desktop_.toasts.isEmpty(); }));
    // Compares the whole list, so a second toast would fail as well as a wrong path.
    EXPECT_EQ(desktop_.toasts,
              (QList<QPair<int, QString>>{{3, QStringLiteral("系统无法打开：") + InstallerPath()}}));
    EXPECT_EQ(desktop_.quits, 0);
    EXPECT_TRUE(desktop_.starts.isEmpty());
    EXPECT_TRUE(QFile::exists(InstallerPath()));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Shown(dialog, "post_bt"));  // the user may try again
    delete dialog.data();
}

// The hand-over script as started: it waits for the given process to end, then
// gives the package to the opener first on PATH (here a recorder).
TEST_F(UpdateVersionDialogTest, HandOverScriptWaitsForTheEditorThenOpensThePackage) {
    ASSERT_TRUE(test::WriteFile(InstallerPath(), kPackage));
    QPointer<UpdateVersionDialog> dialog = Open(Release());
    Click(dialog, "post_bt");
    ASSERT_TRUE(test::WaitUntil([&] { return desktop_.quits == 1; }));
    ASSERT_EQ(desktop_.starts.size(), 1);
    // A copy of what the dialog started. The recorder only noted it, so the test can run the same
    // command itself with one argument changed.
    const test::DesktopRecorder::Start start = desktop_.starts[0];
    EXPECT_EQ(start.program, QStringLiteral("sh"));
    ASSERT_EQ(start.arguments.size(), 6);
    EXPECT_EQ(start.arguments[3], QString::number(QCoreApplication::applicationPid()));

    QTemporaryDir bin;
    const QString opened = bin.filePath(QStringLiteral("opened"));
    // This recorder writes its first argument to the file "opened". Its existence shows that the
    // opener ran, its content what it was given.
    ASSERT_TRUE(test::WriteFile(bin.filePath(QStringLiteral("xdg-open")),
                                QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(opened).toUtf8()));
    // Without the execute permission the shell could not run the recorder.
    QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess editor;  // stands for the editor that is still quitting
    editor.start(QStringLiteral("sleep"), {QStringLiteral("0.5")});
    ASSERT_TRUE(editor.waitForStarted());
    QStringList arguments = start.arguments;
    // Replaces the id of the test process, which does not end while the test runs, with that of
    // the short-lived sleep. The other arguments stay as the dialog built them.
    arguments[3] = QString::number(editor.processId());
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The temporary folder comes first, so the recorder wins over an installed xdg-open. The
    // system folders stay for the commands of the script.
    environment.insert(QStringLiteral("PATH"), bin.path() + QStringLiteral(":/usr/bin:/bin"));
    script.setProcessEnvironment(environment);
    script.start(start.program, arguments);
    ASSERT_TRUE(script.waitForStarted());
    // 200 ms is well inside the half second of the sleep, so the script has had time to open the
    // package too early if it did not wait.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(opened)) << "opened before the editor ended";
    ASSERT_TRUE(editor.waitForFinished(5000));
    ASSERT_TRUE(script.waitForFinished(5000));
    // echo ends its output with a newline, which trimmed removes before the comparison.
    EXPECT_EQ(test::ReadAll(opened).trimmed(), InstallerPath().toUtf8());
}

}  // namespace
}  // namespace quorvel
