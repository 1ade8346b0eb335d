/*
 * Checks the MIDI export dialog and the two functions that derive its start name and target path.
 * The fixture sets up a temporary Desktop and a songs folder, a recording platform, a local
 * settings provider and a fresh work, and Open() then builds a dialog that reads them. Tests drive
 * it with real key and mouse events, while chooser, overwrite question and toasts are answered by
 * seams. A confirmed export shows up in two places: the pair collected in `results` and the folder
 * stored in the settings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "../../core/support/core_test_support.h"
#include "dialog_test_support.h"
#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "platform/linux_platform_integration.h"
#include "platform/recording_platform_integration.h"
#include "util/singleton.h"
#include "view/common/qv_toast.h"
#include "view/dialog/export_midi_dialog.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

TEST(MidiExportNameTest, StartNameIsTheWorkFileWithoutItsLastExtension) {
    struct Case {
        const char* path;
        const char* name;
    };
    // The extension is dropped only from a file name that follows a slash: "/w/demo.v2.qvp3" loses
    // ".qvp3" and keeps ".v2", while a bare "demo.qvp3" stays whole. A dot in a folder name, as in
    // "/w.x/demo", does not count, and a path ending in a slash comes back unchanged.
    for (const Case& c : {Case{"/w/demo.v2.qvp3", "demo.v2"}, Case{"", ""}, Case{"demo", "demo"},
                          Case{"demo.qvp3", "demo.qvp3"}, Case{"/w.x/demo", "demo"}, Case{"/w/", "/w/"}}) {
        EXPECT_EQ(MidiExportStartName(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
    }
}

// Separators and control characters in the name become underscores, so a name cannot lead into
// another folder: "a/b" gives "a_b.mid". The escaped literal below is two dots, a backslash, x, a
// tab and y; backslash and tab are replaced, the dots stay. Non-Latin letters pass through.
TEST(MidiExportNameTest, TheFileAlwaysLandsDirectlyInTheFolder) {
    EXPECT_EQ(MidiExportPath(QStringLiteral("/f"), QStringLiteral("a/b")), QStringLiteral("/f/a_b.mid"));
    EXPECT_EQ(MidiExportPath(QStringLiteral("/f"), QStringLiteral("..\\x\ty")), QStringLiteral("/f/.._x_y.mid"));
    EXPECT_EQ(MidiExportPath(QStringLiteral("/f"), QStringLiteral("歌")), QStringLiteral("/f/歌.mid"));
}

class ExportMidiDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both folders must really exist, as the dialog falls back from a remembered folder that
        // is missing.
        ASSERT_TRUE(QDir().mkpath(Desktop()));
        ASSERT_TRUE(QDir().mkpath(Folder()));
        auto platform = std::make_unique<RecordingPlatformIntegration>();
        platform->desktop_folder = Desktop();
        PlatformIntegration::SetInstance(std::move(platform));
        settings()->CreateLocalProvider();
        work = std::make_shared<Work>();
        // The counter is static, so each test registers its work under a new id in the shared work
        // center.
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
    }
    void TearDown() override {
        // A confirmed dialog may already be gone; the QPointer is then null and the delete does
        // nothing.
        delete dialog.data();
        settings()->SlRelease();
        PlatformIntegration::SetInstance(std::make_unique<LinuxPlatformIntegration>());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static ModelProvider* settings() { return Singleton<ModelProvider>::Instance(); }
    QString Desktop() const { return out.path() + QStringLiteral("/Desktop"); }
    QString Folder() const { return out.path() + QStringLiteral("/songs"); }

    ExportMidiDialog* Open() {
        dialog = new ExportMidiDialog();
        // The dialog is also the connection's context, so the link ends with it, while `results`
        // stays in the fixture and can be read after the dialog is destroyed.
        QObject::connect(dialog, &ExportMidiDialog::postSettingResult, dialog,
                         [this](const QString& name, const QString& folder) { results.append({name, folder}); });
        dialog->open();
        // Keyboard focus and shortcuts need an active window, so Open() waits for activation
        // before a test types.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        return dialog;
    }
    QLineEdit* NameEdit() const { return dialog->findChild<QLineEdit*>(QStringLiteral("file_name_edit")); }
    QString FolderShown() const { return test::LabelText(dialog, "file_path_label"); }
    void Click(const char* name) const {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Replaces the whole name by key events, so the field's own limits apply as they do for a
    // user. An empty `name` just leaves the field blank.
    void TypeName(const QString& name) const {
        NameEdit()->setFocus();
        NameEdit()->selectAll();
        QTest::keyClick(NameEdit(), Qt::Key_Backspace);
        QTest::keyClicks(NameEdit(), name);
    }
    QString StoredFolder() const {
        // The default marks a setting that was never written, which an empty string could not be
        // told from.
        return settings()->GetStringSetting("preferences", "preferences_export_midi_path", QStringLiteral("<none>"));
    }

    static inline int next_work_id = 7000;
    test::ScopedDataRoot root;
    QTemporaryDir out;
    test::ScriptedSeams seams;
    std::shared_ptr<Work> work;
    QPointer<ExportMidiDialog> dialog;
    QList<QPair<QString, QString>> results;
};

TEST_F(ExportMidiDialogTest, FormStartsFromTheWorkNameAndKeepsTwentyCharacters) {
    // The name has 25 letters, a to y; the field keeps the first 20, ending in t.
    work->set_project_file_path(QStringLiteral("/w/abcdefghijklmnopqrstuvwxy.qvp3"));
    Open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("quorvel__ExportMidiDialog"));
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(dialog->minimumSize(), QSize(360, 191));
    EXPECT_EQ(dialog->maximumSize(), QSize(360, 191));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(test::LabelText(dialog, "label"), QStringLiteral("MIDI 导出设置"));
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("file_save_bt"))->icon().isNull());

    EXPECT_EQ(NameEdit()->text(), QStringLiteral("abcdefghijklmnopqrst"));
    // The cursor goes to the end first, so the extra letter would be appended if the limit gave
    // way; the length staying at 20 shows it was refused.
    QTest::keyClick(NameEdit(), Qt::Key_End);
    QTest::keyClicks(NameEdit(), QStringLiteral("z"));
    EXPECT_EQ(NameEdit()->text().size(), 20);
}

TEST_F(ExportMidiDialogTest, FolderIsTheRememberedOneWhileItExistsAndTheChoosersPick) {
    EXPECT_EQ(Open()->windowTitle(), QStringLiteral("ExportMidiDialog"));
    EXPECT_EQ(FolderShown(), Desktop());  // nothing remembered
    EXPECT_TRUE(NameEdit()->text().isEmpty());  // an unsaved work
    // A new dialog is needed for each stored value, because the remembered folder is taken up when
    // the dialog opens.
    delete dialog.data();

    settings()->SetSetting("preferences", "preferences_export_midi_path", Folder());
    Open();
    EXPECT_EQ(FolderShown(), Folder());
    QString caption;
    QString start;
    DialogSeams::Get().choose_export_folder = [&](QWidget*, const QString& asked, const QString& start_folder) {
        caption = asked;
        start = start_folder;
        return QString();
    };
    Click("file_save_bt");
    EXPECT_EQ(caption, QStringLiteral("选择导出目录"));
    EXPECT_EQ(start, Folder());
    EXPECT_EQ(FolderShown(), Folder());  // cancelled chooser
    DialogSeams::Get().choose_export_folder = [&](QWidget*, const QString&, const QString&) { return Desktop(); };
    Click("file_save_bt");
    EXPECT_EQ(FolderShown(), Desktop());
    delete dialog.data();

    // The setting still names this folder, so the next dialog has to notice that it is missing and
    // propose the Desktop.
    ASSERT_TRUE(QDir(Folder()).removeRecursively());
    Open();
    EXPECT_EQ(FolderShown(), Desktop());
}

TEST_F(ExportMidiDialogTest, ALongFolderIsShownShortenedAndUsedWhole) {
    const QString deep = out.path() + QStringLiteral("/一个很长的文件夹名字用来放导出的文件/another_rather_long_folder");
    ASSERT_TRUE(QDir().mkpath(deep));
    settings()->SetSetting("preferences", "preferences_export_midi_path", deep);
    Open();
    // The label holds the shortened text and the tooltip the full path, so reading the label back
    // would give a wrong folder. The checks below make sure the chooser, the signal and the
    // setting get the full path.
    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("file_path_label"));
    const auto* button = dialog->findChild<QPushButton*>(QStringLiteral("file_save_bt"));
    // The whole text stays inside the box, its end (the folder's own name) readable.
    EXPECT_NE(label->text(), deep);
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("folder"))) << label->text().toStdString();
    // Measured with the label's own font, so the check holds whatever font the machine provides.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    EXPECT_LE(label->geometry().right(), button->geometry().left());
    EXPECT_EQ(label->toolTip(), deep);

    QString start;
    DialogSeams::Get().choose_export_folder = [&](QWidget*, const QString&, const QString& start_folder) {
        start = start_folder;
        return QString();
    };
    Click("file_save_bt");
    EXPECT_EQ(start, deep);
    TypeName(QStringLiteral("long"));
    Click("post_bt");
    EXPECT_EQ(results, (QList<QPair<QString, QString>>{{QStringLiteral("long"), deep}}));
    EXPECT_EQ(StoredFolder(), deep);
}

TEST_F(ExportMidiDialogTest, EmptyFieldsKeepTheDialogOpenWithAToast) {
    Open();
    // The folder is filled in with the Desktop here, so the blank name alone is enough to be
    // refused.
    TypeName(QString());
    Click("post_bt");
    EXPECT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(seams.toasts, (QList<QPair<int, QString>>{{kToastError, QStringLiteral("路径或文件名不能为空哦")}}));
    delete dialog.data();

    // No desktop to fall back on: the home folder is proposed.
    static_cast<RecordingPlatformIntegration&>(PlatformIntegration::Instance()).desktop_folder.clear();
    Open();
    EXPECT_EQ(FolderShown(), QDir::homePath());
}

TEST_F(ExportMidiDialogTest, AnExistingFileIsOverwrittenOnlyWhenTheUserAgrees) {
    settings()->SetSetting("preferences", "preferences_export_midi_path", Folder());
    // The name typed below has no extension; the dialog adds ".mid", which makes it meet this
    // file.
    QFile existing(Folder() + QStringLiteral("/song.mid"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    // 0 declines the overwrite and 1 agrees to it. The same dialog is used for both answers, so
    // declining must leave name and folder as they were.
    seams.overwrite_answer = 0;
    Open();
    TypeName(QStringLiteral("song"));
    Click("post_bt");
    EXPECT_EQ(seams.overwrite_asked, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(NameEdit()->text(), QStringLiteral("song"));
    EXPECT_EQ(FolderShown(), Folder());
    EXPECT_TRUE(results.isEmpty());

    seams.overwrite_answer = 1;
    Click("post_bt");
    // The count runs on from the first click: the question comes again at each attempt, and the
    // earlier refusal is not remembered.
    EXPECT_EQ(seams.overwrite_asked, 2);
    EXPECT_EQ(results, (QList<QPair<QString, QString>>{{QStringLiteral("song"), Folder()}}));
    EXPECT_EQ(StoredFolder(), Folder());
    // The confirmed dialog deletes itself through a deferred deletion, which takes effect only
    // once these events are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(ExportMidiDialogTest, ReturnConfirmsAndCancelStoresNothing) {
    Open();
    TypeName(QStringLiteral("take"));
    QTest::keyClick(NameEdit(), Qt::Key_Return);
    // A shortcut presses its button as a click shown for a moment.
    EXPECT_TRUE(test::WaitUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(seams.overwrite_asked, 0);  // no such file yet
    EXPECT_EQ(results, (QList<QPair<QString, QString>>{{QStringLiteral("take"), Desktop()}}));
    EXPECT_EQ(StoredFolder(), Desktop());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Confirming has just stored the Desktop. Storing the other folder first makes a wrong write
    // by Cancel visible, as the chooser is about to pick the Desktop again.
    settings()->SetSetting("preferences", "preferences_export_midi_path", Folder());
    results.clear();
    Open();
    DialogSeams::Get().choose_export_folder = [&](QWidget*, const QString&, const QString&) { return Desktop(); };
    Click("file_save_bt");
    Click("cancel_bt");
    EXPECT_TRUE(results.isEmpty());
    // Picking a folder changes only the open dialog; it reaches the setting on confirming, so
    // after Cancel the old value stands.
    EXPECT_EQ(StoredFolder(), Folder());
}

}  // namespace
}  // namespace quorvel
