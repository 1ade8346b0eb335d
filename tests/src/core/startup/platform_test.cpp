#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <csignal>

#include "../support/core_test_support.h"
#include "models/provider/model_provider.h"
#include "platform/crash_records.h"
#include "platform/linux_platform_integration.h"
#include "platform/recording_platform_integration.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

using test::ReadAll;

TEST(LinuxPlatformTest, AssociationWritesMimeTypeAndDesktopEntry) {
    test::ScopedDataRoot root;
    LinuxPlatformIntegration platform;
    ASSERT_TRUE(platform.RegisterFileAssociation(QStringLiteral("/opt/my \"apps\"/quorvel"),
                                                 QStringLiteral("/opt/my apps/qvp_win.ico")));
    const QByteArray mime = ReadAll(root.Path() + QStringLiteral("/share/mime/packages/QuorvelFile.xml"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.qvp3\"/>"));
    EXPECT_TRUE(mime.contains("application/x-quorvel-project"));
    const QByteArray desktop = ReadAll(root.Path() + QStringLiteral("/share/applications/QuorvelFile.desktop"));
    EXPECT_TRUE(desktop.contains("Exec=\"/opt/my \\\"apps\\\"/quorvel\" %f\n")) << desktop.constData();
    EXPECT_TRUE(desktop.contains("MimeType=application/x-quorvel-project;\n"));
}

TEST(LinuxPlatformTest, CrashWritesDumpAndNextStartRecordsIt) {
    QTemporaryDir dumps;
    EXPECT_EXIT(
        {
            LinuxPlatformIntegration platform;
            platform.InstallCrashHandler(dumps.path());
            platform.SetCurrentWorkId(42);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    QStringList dumps_written = QDir(dumps.path()).entryList({QStringLiteral("*.dmp")});
    ASSERT_EQ(dumps_written.size(), 1);

    test::ScopedDataRoot root;
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    bus->CreateLocalProvider();
    LinuxPlatformIntegration platform;
    RecordPreviousCrash(platform, dumps.path());
    EXPECT_EQ(bus->GetStringSetting("crash_with_log", "cl_latest_crash_dump_id", QString()) + QStringLiteral(".dmp"),
              dumps_written.first());
    EXPECT_EQ(bus->GetIntSetting("crash_with_log", "cl_latest_crash_work_id", 0), 42);
    // Taken once.
    EXPECT_FALSE(platform.TakePreviousCrash(dumps.path()).has_value());
    emit bus->SnRelease();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(LinuxPlatformTest, CrashWithoutWorkRecordsMinusOne) {
    QTemporaryDir dumps;
    EXPECT_EXIT(
        {
            LinuxPlatformIntegration platform;
            platform.InstallCrashHandler(dumps.path());
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    LinuxPlatformIntegration platform;
    const auto crash = platform.TakePreviousCrash(dumps.path());
    ASSERT_TRUE(crash.has_value());
    EXPECT_EQ(crash->work_id, -1);
    EXPECT_FALSE(crash->dump_id.isEmpty());
}

// Qt's own chooser opened so small that its side list cut the folder it opened
// in and its last column the files' dates; the folder chooser of the exports
// opened so, without a parent, too. Its sizes and kinds were cut at any width.
TEST(LinuxPlatformTest, TheChoosersOpenLargeEnoughToReadWhatTheyList) {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/a-folder-whose-name-reads-long-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    // The side list shows the home folder.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(folder.path()));
    const auto restore_home = qScopeGuard([&] { qputenv("HOME", home); });
    QFile take(folder.filePath(QStringLiteral("take.qvp3")));
    ASSERT_TRUE(take.open(QIODevice::WriteOnly));
    // A size that reads long ("34.2 KiB").
    take.write(QByteArray(35000, '\0'));
    take.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("songs")));
    QWidget window;
    window.resize(1400, 900);
    window.show();
    // The export settings ask for their folder over themselves, a dialog far
    // smaller than the chooser.
    QDialog settings(&window);
    // As theirs, a sheet that reaches every widget under them.
    settings.setStyleSheet(QStringLiteral("background-color: #24282C;"));
    settings.resize(410, 444);
    settings.show();
    // The MIDI export asks from a small dialog with no window under it.
    QDialog midi;
    midi.resize(360, 191);
    midi.show();
    LinuxPlatformIntegration platform;
    enum Chooser { kOpening, kSaving, kFolder, kFolderOverSettings, kFolderOverLoneDialog };
    const char* const kNames[] = {"opening", "saving", "choosing a folder", "choosing a folder over the settings",
                                  "choosing a folder over a dialog of its own"};
    for (const Chooser kind : {kOpening, kSaving, kFolder, kFolderOverSettings, kFolderOverLoneDialog}) {
        int cut = -1;
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            // The settings' sheet does not reach it: its labels stay readable.
            EXPECT_NE(chooser->grab().toImage().pixelColor(1, 1), QColor(0x24, 0x28, 0x2C)) << kNames[kind];
            // Closed whatever the checks find, so a failing one ends the test.
            const auto close = qScopeGuard([chooser] { chooser->reject(); });
            if (kind == kFolderOverLoneDialog) {
                // Its screen is its room, not the small dialog; this platform's
                // screen is smaller than any editor window, so only the size is told.
                const QSize room = chooser->screen()->availableGeometry().size();
                cut = chooser->size() == QSize(960, 600).boundedTo(room) ? 0 : 1;
                return;
            }
            auto* sides = chooser->findChild<QListView*>(QStringLiteral("sidebar"));
            auto* details = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(sides, nullptr);
            ASSERT_NE(details, nullptr);
            // The files arrive from the model's own thread.
            ASSERT_TRUE(QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) > 0; }));
            cut = 0;
            const QModelIndex first = details->model()->index(0, 3, details->rootIndex());
            const QString date = first.data().toString();
            if (details->header()->sectionSize(3) < details->fontMetrics().horizontalAdvance(date)) {
                ++cut;
            }
            // The sizes and the kinds, by the room their rows ask for (public
            // on the item view, which the tree view overrides).
            const QAbstractItemView* rows = details;
            for (const int column : {1, 2}) {
                if (details->header()->sectionSize(column) < rows->sizeHintForColumn(column)) {
                    ++cut;
                }
            }
            const QString name = QFileInfo(folder.path()).fileName();
            bool listed = false;
            for (int row = 0; row < sides->model()->rowCount(); ++row) {
                const QModelIndex place = sides->model()->index(row, 0);
                if (place.data().toString() == name) {
                    listed = true;
                    if (sides->visualRect(place).right() > sides->viewport()->width() ||
                        sides->fontMetrics().horizontalAdvance(name) + sides->iconSize().width() >
                            sides->viewport()->width()) {
                        ++cut;
                    }
                }
            }
            EXPECT_TRUE(listed);
        });
        if (kind == kSaving) {
            platform.GetSaveFileName(&window, QStringLiteral("工程保存"), folder.filePath(QStringLiteral("new.qvp3")),
                                     QStringLiteral("(*.qvp3)"), QStringLiteral(".qvp3"));
        } else if (kind == kOpening) {
            platform.GetOpenFileName(&window, QStringLiteral("打开工程"), folder.path(), QStringLiteral("(*.qvp3)"));
        } else {
            QWidget* const asking[] = {&window, &settings, &midi};
            platform.GetExistingDirectory(asking[kind - kFolder], QStringLiteral("选择导出目录"), folder.path());
        }
        EXPECT_EQ(cut, 0) << kNames[kind];
    }
}

}  // namespace
}  // namespace quorvel
