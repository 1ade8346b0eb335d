/*
 * Runs the audio export, MIDI export and separation dialogs through the same two checks: which
 * folder a dialog proposes when it opens, and what confirming does once that folder is gone. A
 * table pairs a factory for each dialog with its confirming signal, so both tests loop over it
 * with a single body. The fixture points HOME and the platform's desktop folder at a temporary
 * directory before a dialog is built. Folder choosers and toasts go through test seams, so the
 * tests read what was asked or shown instead of driving further windows.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "../../core/support/core_test_support.h"
#include "dialog_test_support.h"
#include "models/export/app_config_center.h"
#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "platform/linux_platform_integration.h"
#include "platform/recording_platform_integration.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/dialog/export_audio_setting_dialog.h"
#include "view/dialog/export_midi_dialog.h"
#include "view/dialog/vocal_bgm_separate_dialog.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// The three dialogs that write into a folder of the user's: each opened with
// `stored` as its remembered folder, and the signal a confirmed dialog sends on.
struct FolderDialog {
    const char* name;
    // Writes `stored` to the setting before building the dialog, so the dialog finds it on its way
    // up. The caller owns the returned dialog, which has no parent.
    std::function<QDialog*(const QString& stored)> open;
    // Kept as text because the dialogs are different classes seen through QDialog*; QSignalSpy
    // looks the signal up by name at run time.
    const char* confirmed;  // the dialog's signal, as SIGNAL() gives it
};

// The lambdas capture nothing, so one list can serve both tests; settings are touched only when
// `open` is called.
const QList<FolderDialog>& FolderDialogs() {
    static const QList<FolderDialog> dialogs{
        {"audio export",
         [](const QString& stored) -> QDialog* {
             ExportSettings settings;
             settings.savePath = stored;
             settings.fileName = QStringLiteral("song");
             Singleton<AppConfigCenter>::Instance()->SetExportSettings(settings);
             return new ExportAudioSettingDialog(QString(), QStringLiteral("P-77"), test::kLabelRecord, nullptr);
         },
         SIGNAL(accepted())},
        {"MIDI export",
         [](const QString& stored) -> QDialog* {
             Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_export_midi_path", stored);
             auto* dialog = new ExportMidiDialog();
             // The current work has no file to take a name from. With the field empty, confirming
             // would stop at the empty-field toast and not reach the folder check.
             dialog->findChild<QLineEdit*>(QStringLiteral("file_name_edit"))->setText(QStringLiteral("song"));
             return dialog;
         },
         SIGNAL(postSettingResult(QString, QString))},
        {"separation job",
         [](const QString& stored) -> QDialog* {
             Singleton<ModelProvider>::Instance()->SetSetting("preferences", "preferences_export_bgm_split_path",
                                                              stored);
             return new VocalBgmSeparateDialog(nullptr);
         },
         SIGNAL(postSettingResult(QString, QString))},
    };
    return dialogs;
}

// A fresh home: no Desktop folder in it, as the desktop's user folders name it.
class ExportFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // HOME belongs to the whole process, so the old value is kept for TearDown to put back.
        saved_home_ = qgetenv("HOME");
        qputenv("HOME", home_.path().toUtf8());
        auto platform = std::make_unique<RecordingPlatformIntegration>();
        // Just the path is handed over; whether a folder exists there is decided by the test.
        platform->desktop_folder = Desktop();
        PlatformIntegration::SetInstance(std::move(platform));
        Singleton<ModelProvider>::Instance()->CreateLocalProvider();
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(9100, std::make_shared<Work>());
    }
    void TearDown() override {
        // The dialog goes first, while the settings provider and platform it was opened with are
        // still in place.
        delete dialog_.data();
        Singleton<ModelProvider>::Instance()->SlRelease();
        PlatformIntegration::SetInstance(std::make_unique<LinuxPlatformIntegration>());
        qputenv("HOME", saved_home_);
        // deleteLater() is served by an event loop, and none runs between tests, so pending
        // deletions are flushed by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString Desktop() const { return home_.path() + QStringLiteral("/Desktop"); }
    QString FolderShown() const { return test::LabelText(dialog_, "file_path_label"); }
    QDialog* Open(const FolderDialog& kind, const QString& stored) {
        // Keeps one dialog alive at a time across the loop. On the first call the pointer is null
        // and the delete does nothing.
        delete dialog_.data();
        dialog_ = kind.open(stored);
        dialog_->open();
        return dialog_;
    }

    QByteArray saved_home_;
    QTemporaryDir home_;
    test::ScopedDataRoot root_;
    test::ScriptedSeams seams_;
    // Turns null when the dialog is destroyed, so deleting it again in Open() or TearDown() is
    // harmless.
    QPointer<QDialog> dialog_;
};

TEST_F(ExportFolderTest, WithoutADesktopEveryDialogProposesTheHome) {
    for (const FolderDialog& kind : FolderDialogs()) {
        SCOPED_TRACE(kind.name);
        // Each pass ends by creating the Desktop, so the next must remove it. On the first pass
        // there is nothing to remove, which also counts as success.
        ASSERT_TRUE(QDir(Desktop()).removeRecursively());
        Open(kind, QString());
        EXPECT_EQ(FolderShown(), home_.path());
        // The chooser opens where a folder is.
        QString start;
        // Returning an empty string stands for a cancelled chooser. The lambda refers to this
        // pass's `start`, so it is installed anew for each dialog.
        DialogSeams::Get().choose_export_folder = [&start](QWidget*, const QString&, const QString& start_folder) {
            start = start_folder;
            return QString();
        };
        QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("file_save_bt")), Qt::LeftButton);
        EXPECT_EQ(start, home_.path());

        // The Desktop where there is one, also in place of a remembered folder that went.
        ASSERT_TRUE(QDir().mkpath(Desktop()));
        Open(kind, home_.path() + QStringLiteral("/gone"));
        EXPECT_EQ(FolderShown(), Desktop());
    }
}

TEST_F(ExportFolderTest, AFolderGoneSinceTheDialogOpenedIsRefusedByName) {
    const QString folder = home_.path() + QStringLiteral("/songs");
    for (const FolderDialog& kind : FolderDialogs()) {
        SCOPED_TRACE(kind.name);
        // The previous pass removed the folder, and a dialog keeps a remembered folder only if it
        // exists when it opens.
        ASSERT_TRUE(QDir().mkpath(folder));
        Open(kind, folder);
        ASSERT_EQ(FolderShown(), folder);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        // Attached before the click, since a spy counts only what is emitted after it is made.
        QSignalSpy confirmed(dialog_.data(), kind.confirmed);
        // The seams live as long as the test, so toasts of the previous dialog would otherwise be
        // compared too.
        seams_.toasts.clear();
        QTest::mouseClick(dialog_->findChild<QPushButton*>(QStringLiteral("post_bt")), Qt::LeftButton);
        EXPECT_EQ(seams_.toasts, (QList<QPair<int, QString>>{{kToastError, "导出目录不存在：" + folder}}));
        EXPECT_EQ(confirmed.count(), 0);
        EXPECT_EQ(seams_.hint_asked, 0);
        EXPECT_TRUE(dialog_->isVisible());
    }
}

}  // namespace
}  // namespace quorvel
