#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include "../../core/support/core_test_support.h"
#include "models/provider/model_provider.h"
#include "platform/recording_platform_integration.h"
#include "util/singleton.h"
#include "view/common/dialog_seams.h"
#include "view/common/qv_toast.h"
#include "view/dialog/dry_to_midi_dialog.h"
#include "view/dialog/vocal_bgm_separate_dialog.h"

namespace quorvel {
namespace {

// The fixture's helpers and the separation dialog meet at this key, under "preferences": a test
// plants a folder here and later reads back whether the dialog replaced it.
constexpr char kFolderKey[] = "preferences_export_bgm_split_path";

// Members are built before the constructor body runs, so the data root and both temporary folders
// exist by the time the provider is created and the desktop path is handed out.
class ServerJobDialogsTest : public ::testing::Test {
protected:
    ServerJobDialogsTest() {
        Singleton<ModelProvider>::Instance()->CreateLocalProvider();
        auto platform = std::make_unique<RecordingPlatformIntegration>();
        // The desktop has to be set before the next line, as the move leaves this pointer null.
        platform->desktop_folder = desktop_.path();
        PlatformIntegration::SetInstance(std::move(platform));
        DialogSeams::Get().toast = [this](int level, const QString& text) { toasts_.append({level, text}); };
        // Records caption and start folder, then answers at once, so no native chooser blocks the
        // test. chooser_answer_ starts as a null string, which plays the part of a cancelled
        // chooser until a test assigns a path.
        DialogSeams::Get().choose_export_folder = [this](QWidget*, const QString& caption, const QString& start_folder) {
            captions_.append(caption + QLatin1Char(' ') + start_folder);
            return chooser_answer_;
        };
    }
    // The installed lambdas capture this fixture, so they have to be gone before it is.
    ~ServerJobDialogsTest() override { DialogSeams::Reset(); }

    static QString StoredFolder() {
        return Singleton<ModelProvider>::Instance()->GetStringSetting("preferences", kFolderKey, "unset");
    }
    static void StoreFolder(const QString& folder) {
        Singleton<ModelProvider>::Instance()->SetSetting("preferences", kFolderKey, folder);
    }
    static QString FolderText(QDialog* dialog) { return dialog->findChild<QLabel*>("file_path_label")->text(); }

    test::ScopedDataRoot root_;
    QTemporaryDir desktop_;
    QTemporaryDir chosen_;
    QString chooser_answer_;
    QStringList captions_;
    QList<QPair<int, QString>> toasts_;
};

TEST_F(ServerJobDialogsTest, StartingAVoiceToMidiJobEmitsTheOptionBeforeAccepting) {
    // Return starts the job as "开始转换" does.
    enum class Answer { kStart, kCancel, kReturn };
    for (const Answer answer : {Answer::kStart, Answer::kCancel, Answer::kReturn}) {
        SCOPED_TRACE(static_cast<int>(answer));
        const bool start = answer != Answer::kCancel;
        auto* dialog = new DryToMidiDialog(nullptr);
        EXPECT_EQ(dialog->size(), QSize(340, 240));
        EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
        // Both signals write to one list, which makes their sequence testable: a start gives
        // "start with pitch" and then "1" (accepted), a cancel gives "0" (rejected) alone.
        QList<QString> order;
        QObject::connect(dialog, &DryToMidiDialog::StartCovert, [&order](bool add_pitch) {
            order.append(add_pitch ? "start with pitch" : "start");
        });
        QObject::connect(dialog, &QDialog::finished, [&order](int result) { order.append(QString::number(result)); });
        dialog->show();
        // The lone option cannot be unticked: a click on it leaves it ticked.
        auto* option = dialog->findChild<QRadioButton*>("radioButton");
        // The click is aimed at the indicator because a radio button wider than its content need
        // not react at its centre, where QTest clicks by default. A missed click would leave the
        // option ticked too and prove nothing.
        QStyleOptionButton look;
        look.initFrom(option);
        const QRect indicator = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &look, option);
        QTest::mouseClick(option, Qt::LeftButton, {}, indicator.center());
        EXPECT_TRUE(option->isChecked());
        if (answer == Answer::kReturn) {
            QTest::keyClick(dialog, Qt::Key_Return);
        } else {
            dialog->findChild<QPushButton*>(start ? "post_bt" : "cancel_bt")->click();
        }
        EXPECT_EQ(order, start ? QStringList({"start with pitch", "1"}) : QStringList({"0"}));
    }
    auto* notice = new DryLimitDialog(nullptr);
    EXPECT_EQ(notice->windowTitle(), "提示");
    EXPECT_EQ(notice->findChild<QLabel*>("label_4")->text(), "仅支持5~300s之间的音频文件");
    EXPECT_FALSE(notice->isModal());
    // This dialog was neither shown nor closed, so it is deleted by hand.
    delete notice;
}

TEST_F(ServerJobDialogsTest, SeparationFolderFallsBackToTheDesktopAndKeepsItOnACancelledChooser) {
    // Nothing creates "removed" inside the temporary folder, so the setting names a folder that
    // does not exist and the dialog has to show the desktop instead.
    StoreFolder(chosen_.filePath("removed"));
    auto* dialog = new VocalBgmSeparateDialog(nullptr);
    EXPECT_EQ(dialog->objectName(), "quorvel__VocalBgmSeparateDialog");
    EXPECT_EQ(dialog->width(), 360);
    EXPECT_EQ(dialog->minimumHeight(), 220);
    EXPECT_EQ(dialog->maximumHeight(), 244);
    EXPECT_EQ(FolderText(dialog), desktop_.path());
    EXPECT_EQ(StoredFolder(), chosen_.filePath("removed"));  // changed only on confirm
    dialog->findChild<QPushButton*>("file_save_bt")->click();
    EXPECT_EQ(FolderText(dialog), desktop_.path());
    chooser_answer_ = chosen_.path();
    dialog->findChild<QPushButton*>("file_save_bt")->click();
    EXPECT_EQ(FolderText(dialog), chosen_.path());
    // The chooser opens at the folder the dialog shows.
    dialog->findChild<QPushButton*>("file_save_bt")->click();
    // The second call still starts at the desktop because the cancelled first one changed nothing
    // and its own answer comes only afterwards. The third starts at the folder the second
    // returned.
    EXPECT_EQ(captions_, (QStringList{"选择导出目录 " + desktop_.path(), "选择导出目录 " + desktop_.path(),
                                      "选择导出目录 " + chosen_.path()}));

    QSignalSpy result(dialog, &VocalBgmSeparateDialog::postSettingResult);
    // The label shows the chosen folder by now, yet cancelling must neither send it nor overwrite
    // the stored one.
    dialog->findChild<QPushButton*>("cancel_bt")->click();
    EXPECT_EQ(result.count(), 0);
    EXPECT_EQ(StoredFolder(), chosen_.filePath("removed"));
}

TEST_F(ServerJobDialogsTest, ConfirmingStoresTheFolderAndSendsTheFormat) {
    StoreFolder(chosen_.path());
    auto* dialog = new VocalBgmSeparateDialog(nullptr);
    dialog->show();
    QSignalSpy result(dialog, &VocalBgmSeparateDialog::postSettingResult);
    QSignalSpy finished(dialog, &QDialog::finished);
    EXPECT_TRUE(dialog->findChild<QRadioButton*>("radioButton_2")->isChecked());
    // Blanking the label is enough to empty the path, as the dialog reads the label when it
    // confirms. The refusal has to come before anything is sent and must leave the dialog open for
    // another try.
    dialog->findChild<QLabel*>("file_path_label")->setText(QString());
    dialog->findChild<QPushButton*>("post_bt")->click();
    EXPECT_EQ(toasts_, (QList<QPair<int, QString>>{{kToastError, "路径不能为空哦"}}));
    EXPECT_EQ(result.count(), 0);
    EXPECT_TRUE(dialog->isVisible());

    dialog->findChild<QLabel*>("file_path_label")->setText(desktop_.path());
    dialog->findChild<QRadioButton*>("radioButton")->click();
    EXPECT_FALSE(dialog->findChild<QRadioButton*>("radioButton_2")->isChecked());
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result[0], (QVariantList{desktop_.path(), "wav"}));
    // value() yields a default when the entry is absent, so a missing signal fails as 0 against 1
    // rather than indexing past the end.
    EXPECT_EQ(finished.value(0).value(0).toInt(), 1);
    EXPECT_EQ(StoredFolder(), desktop_.path());
}

}  // namespace
}  // namespace quorvel
