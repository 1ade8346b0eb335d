/*
 * Runs the window's two audio job commands on WAV files made for each test and follows them to the
 * task list. A command given a path measures the file and opens either a limit notice or a job
 * dialog; without a path it asks the file chooser first. Pressing the dialog's post button adds a
 * task row later, so the tests wait for the row before reading its job. The platform chooser and
 * the toast hook are replaced by recorders, which must be in place before the window is built.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "../../works/work_center_fixture.h"
#include "platform/recording_platform_integration.h"
#include "view/common/qv_toast.h"
#include "view/create/create_main_window.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/dry_to_midi_dialog.h"
#include "view/dialog/vocal_bgm_separate_dialog.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/task/task_item.h"
#include "view/task/task_layout.h"
#include "view/task/task_loading.h"
#include "works/bean/audio_pattern.h"

namespace quorvel {
namespace {

// The window's job commands with the choosers, toasts and files the test gives.
class CreateMainWindowJobsTest : public ::testing::Test {
protected:
    CreateMainWindowJobsTest() {
        auto platform = std::make_unique<RecordingPlatformIntegration>();
        // Ownership moves to PlatformIntegration below; this plain pointer stays for setting
        // answers and reading the recorded calls.
        platform_ = platform.get();
        platform_->desktop_folder = settings_.root().Path();
        PlatformIntegration::SetInstance(std::move(platform));
        EXPECT_TRUE(Singleton<AudioBridge>::Instance()->CreateAudioSdk());
        // The hook captures the fixture, so the destructor has to reset it before toasts_ is gone.
        DialogSeams::Get().toast = [this](int level, const QString& text) { toasts_.append({level, text}); };
        window_ = std::make_unique<CreateMainWindow>();
        CreateMainContract::ViewInterface* view = window_.get();
        view->InitView();
    }
    ~CreateMainWindowJobsTest() override {
        // The window goes while the toast hook and toasts_ still exist, so a toast asked for
        // during its destruction has somewhere to go.
        window_.reset();
        DialogSeams::Reset();
    }

    // A silent mono WAV of `seconds`, made with sox.
    QString Wav(const QString& name, const QString& seconds) {
        const QString path = files_.filePath(name);
        // Blocks until sox has ended. The file is cut from silence at 8000 samples a second, so
        // 4.9 seconds is 39200 samples. A failed run is reported, but the path is returned all the
        // same.
        const int rc = QProcess::execute("sox", {"-n", "-r", "8000", "-c", "1", "-b", "16", path, "trim", "0", seconds});
        EXPECT_EQ(rc, 0);
        return path;
    }
    template <typename T>
    QList<T*> Dialogs() const {
        // Direct children only: a dialog parented on some other widget inside the window is not
        // counted.
        return window_->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Deletes at once rather than with deleteLater, so the next count of dialogs starts from zero.
    // Other dialogs of the window are left alone. The loop walks a list made beforehand, which the
    // deletes do not change.
    void CloseDialogs() {
        for (QDialog* dialog : window_->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<DryToMidiDialog*>(dialog) || qobject_cast<DryLimitDialog*>(dialog) ||
                qobject_cast<VocalBgmSeparateDialog*>(dialog)) {
                delete dialog;
            }
        }
    }
    // A key that was never written reads as "unset", which differs from a stored empty folder.
    static QString Stored(const char* key) {
        return Singleton<ModelProvider>::Instance()->GetStringSetting("preferences", key, "unset");
    }
    TaskLayout* tasks() const { return window_->task_loading()->task_layout(); }

    test::SettingsScope settings_;
    test::FakeWorkDatabase database_;
    RecordingPlatformIntegration* platform_ = nullptr;
    QTemporaryDir files_;
    QList<QPair<int, QString>> toasts_;
    // Declared last, so it would be destroyed before the settings and the database it works on.
    std::unique_ptr<CreateMainWindow> window_;
};

TEST_F(CreateMainWindowJobsTest, TheLengthDecidesBetweenNoticeAndJobDialog) {
    const struct {
        const char* seconds;
        bool notice;
    } cases[] = {{"4.9", true}, {"5.0", false}, {"300.0", false}, {"300.1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const QString path = Wav(QStringLiteral("take %1.wav").arg(c.seconds), c.seconds);
        int notices = 0;
        // Has to be called before the command: the notice is modal and holds the command until it
        // is answered, and the zero timer fires inside the notice's own event loop. Each call
        // answers one notice.
        const auto cancel_notice = [&notices] {
            QTimer::singleShot(0, [&notices] {
                auto* notice = qobject_cast<DryLimitDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(notice, nullptr);
                ++notices;
                QTest::keyClick(notice, Qt::Key_Escape);
            });
        };
        if (c.notice) {
            cancel_notice();
        }
        window_->AddA2MTask(path, nullptr);
        EXPECT_EQ(notices, c.notice ? 1 : 0);
        EXPECT_EQ(Dialogs<DryToMidiDialog>().size(), c.notice ? 0 : 1);
        if (c.notice) {
            cancel_notice();
        }
        window_->AddWaveSplitTask(path, QString());
        // The count runs on from the first command, so a refused length has two notices by now,
        // one for each command.
        EXPECT_EQ(notices, c.notice ? 2 : 0);
        EXPECT_EQ(Dialogs<VocalBgmSeparateDialog>().size(), c.notice ? 0 : 1);
        CloseDialogs();
    }
    EXPECT_TRUE(platform_->calls.isEmpty()) << "a cancelled notice opens no chooser";
    const QString broken = files_.filePath("broken.wav");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not audio");
    file.close();
    // A file that cannot be read as audio has no length to judge, so it gives a toast and no
    // notice.
    window_->AddA2MTask(broken, nullptr);
    EXPECT_EQ(toasts_, (QList<QPair<int, QString>>{{kToastError, "音频文件读取错误"}}));
    EXPECT_TRUE(Dialogs<QDialog>().isEmpty() || Dialogs<DryToMidiDialog>().isEmpty());
}

// "重选文件" (Return) opens the chooser again; the file chosen there goes on as
// a job of its own: one asked for a clip no longer carries the clip, whose
// range would cut the other file's notes and whose name would name its row and
// its separated files.
TEST_F(CreateMainWindowJobsTest, TheNoticesOtherFileButtonChoosesAgain) {
    // Two seconds is under the lower limit, so both commands below start with the notice.
    const QString short_take = Wav("short.wav", "2");
    const auto clip = std::make_shared<AudioPattern>(short_take, QStringLiteral("clip"), 1920, 1920, 0, 1920);
    const auto press_other_file = [] {
        QTimer::singleShot(0, [] {
            auto* notice = qobject_cast<DryLimitDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(notice, nullptr);
            QTest::keyClick(notice, Qt::Key_Return);
        });
    };

    // Six seconds is within the limits, so the file chosen again goes straight to the job dialog;
    // a second notice would find no key press waiting.
    const QString voice = Wav("voice.wav", "6");
    platform_->open_answer = voice;
    press_other_file();
    window_->AddA2MTask(short_take, clip);
    // The command was given a path, so this one call comes from the notice's button.
    ASSERT_EQ(platform_->calls.size(), 1);
    EXPECT_TRUE(platform_->calls[0].startsWith("open 导入音频 "));
    ASSERT_EQ(Dialogs<DryToMidiDialog>().size(), 1);
    Dialogs<DryToMidiDialog>()[0]->findChild<QPushButton*>("post_bt")->click();
    // The row is added after the click has returned, so the list has to be waited for.
    ASSERT_TRUE(test::WaitUntil([this] { return tasks()->rows().size() == 1; }));
    const std::shared_ptr<TaskModel> a2m = tasks()->RowAt(0)->task();
    EXPECT_EQ(a2m->source_path(), voice);
    EXPECT_EQ(a2m->source_pattern(), nullptr);
    EXPECT_TRUE(a2m->display_name().isEmpty());

    const QString song = Wav("song.wav", "7");
    platform_->open_answer = song;
    press_other_file();
    window_->AddWaveSplitTask(short_take, clip->name());
    ASSERT_EQ(Dialogs<VocalBgmSeparateDialog>().size(), 1);
    // The label's text is what the dialog takes as the output folder, so setting it replaces the
    // folder chooser.
    Dialogs<VocalBgmSeparateDialog>()[0]->findChild<QLabel*>("file_path_label")->setText(files_.path());
    Dialogs<VocalBgmSeparateDialog>()[0]->findChild<QPushButton*>("post_bt")->click();
    ASSERT_TRUE(test::WaitUntil([this] { return tasks()->rows().size() == 2; }));
    // The newer job is at row 0, above the first one.
    const std::shared_ptr<TaskModel> split = tasks()->RowAt(0)->task();
    EXPECT_EQ(split->source_path(), song);
    EXPECT_TRUE(split->display_name().isEmpty());
}

TEST_F(CreateMainWindowJobsTest, TheChooserStoresItsFolderAndACancelDoesNothing) {
    // An empty path asks the chooser, and with no answer set the chooser counts as cancelled.
    window_->AddA2MTask(QString(), nullptr);
    EXPECT_EQ(Stored("preferences_import_a2m_path"), "unset");
    EXPECT_TRUE(Dialogs<DryToMidiDialog>().isEmpty());
    ASSERT_EQ(platform_->calls.size(), 1);
    // With no folder stored yet, the chooser starts in the desktop folder, which the fixture set
    // to the settings root.
    EXPECT_TRUE(platform_->calls[0].startsWith("open 导入音频 " + settings_.root().Path() + " 音频文件 (*.mp3 *.wav"));

    platform_->open_answer = Wav("voice.wav", "6");
    window_->AddA2MTask(QString(), nullptr);
    EXPECT_EQ(Stored("preferences_import_a2m_path"), files_.path());
    // The same answer is used again, but each command keeps its folder under a key of its own.
    window_->AddWaveSplitTask(QString(), QString());
    EXPECT_EQ(Stored("preferences_import_bgm_split_path"), files_.path());
    EXPECT_EQ(Dialogs<DryToMidiDialog>().size(), 1);
    EXPECT_EQ(Dialogs<VocalBgmSeparateDialog>().size(), 1);
}

TEST_F(CreateMainWindowJobsTest, TheDialogsMakeTheJobsAndTheButtonSitsInTheCorner) {
    window_->resize(1600, 900);
    window_->show();
    EXPECT_TRUE(window_->task_loading()->isHidden());
    EXPECT_EQ(window_->task_loading()->objectName(), "quorvel__TaskLoading");
    // 1600 - 1509 and 900 - 809 both give 91, so the button's top left corner is equally far from
    // the right and bottom edges.
    EXPECT_EQ(window_->task_loading()->pos(), QPoint(1509, 809));

    const QString voice = Wav("voice.wav", "6");
    // The pattern has no file path of its own, so the job's source can only come from the path
    // passed to the command.
    const auto pattern = std::make_shared<AudioPattern>(QString(), QStringLiteral("a"), 0, 1920, 0, 1920);
    window_->AddA2MTask(voice, pattern);
    ASSERT_EQ(Dialogs<DryToMidiDialog>().size(), 1);
    Dialogs<DryToMidiDialog>()[0]->findChild<QPushButton*>("post_bt")->click();
    ASSERT_TRUE(test::WaitUntil([this] { return tasks()->rows().size() == 1; }));
    const std::shared_ptr<TaskModel> a2m = tasks()->rows()[0]->task();
    EXPECT_EQ(a2m->kind(), "wav2midi");
    EXPECT_EQ(a2m->source_path(), voice);
    // This job carries no folder or format; the separation job below has both, with mp3 as the
    // format when none is picked.
    EXPECT_TRUE(a2m->output_folder().isEmpty() && a2m->format().isEmpty());
    EXPECT_EQ(a2m->display_name(), "a");  // the pattern's name, not its file's
    EXPECT_TRUE(a2m->import_curves());
    // The length is measured from the file, so a small difference is allowed.
    EXPECT_NEAR(a2m->duration(), 6.0, 0.01);
    EXPECT_EQ(a2m->source_pattern(), pattern);
    EXPECT_TRUE(window_->task_loading()->isVisible());

    const QString song = Wav("song.wav", "7");
    window_->AddWaveSplitTask(song, "伴奏");
    ASSERT_EQ(Dialogs<VocalBgmSeparateDialog>().size(), 1);
    Dialogs<VocalBgmSeparateDialog>()[0]->findChild<QLabel*>("file_path_label")->setText(files_.path());
    Dialogs<VocalBgmSeparateDialog>()[0]->findChild<QPushButton*>("post_bt")->click();
    ASSERT_TRUE(test::WaitUntil([this] { return tasks()->rows().size() == 2; }));
    const std::shared_ptr<TaskModel> split = tasks()->RowAt(0)->task();
    EXPECT_EQ(split->kind(), "wavsplit");
    EXPECT_EQ(split->output_folder(), files_.path());
    EXPECT_EQ(split->format(), "mp3");
    EXPECT_EQ(split->display_name(), "伴奏");
    EXPECT_TRUE(split->import_curves());
    EXPECT_EQ(split->source_pattern(), nullptr);

    window_->AddWaveSplitTask(voice, QString());  // the file the first job has
    Dialogs<VocalBgmSeparateDialog>()[0]->findChild<QPushButton*>("post_bt")->click();
    // A refused job adds no row, so the end of the adding state is the thing to wait for. The
    // first job on this file is of the other kind, so the repeat is found by the file and not by
    // the kind of job.
    ASSERT_TRUE(test::WaitUntil([this] { return !tasks()->adding(); }));
    EXPECT_EQ(toasts_.last(), qMakePair(int(kToastError), QStringLiteral("添加失败：任务已存在")));
    EXPECT_EQ(tasks()->rows().size(), 2);
}

}  // namespace
}  // namespace quorvel
