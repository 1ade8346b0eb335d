/*
 * Drives the application's small notice and question dialogs as a person would, with clicks and
 * keys, and compares the result they finish with, the signals they emit and the settings they
 * leave behind. Most of the tests go through OpenAndAct, which opens a dialog without blocking and
 * reads its result once the action returns. The overwrite question blocks its caller instead, so
 * there the action is armed with WhenShown before the call. The crash dialog tests share one
 * settings store between their rounds, so the order of the rounds matters.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../../core/support/check_box_look.h"
#include "../../services/services_test_support.h"
#include "home_test_support.h"
#include "models/provider/model_provider.h"
#include "view/dialog/black_user_dialog.h"
#include "view/dialog/common_confirm_dialog.h"
#include "view/dialog/create_agreement1_dialog.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/op_sel_dialog.h"
#include "view/dialog/upload_crash_dialog.h"

namespace quorvel {
namespace {


// Opens the dialog, does `act`, and gives the result it finished with (-1 for none).
template <typename Dialog>
int OpenAndAct(Dialog* dialog, const std::function<void(Dialog*)>& act) {
    // The spy has to be in place before the action, because a click or key finishes the dialog
    // while act is still running. open() returns at once, unlike exec(), and the spy keeps its own
    // copy of the signal's argument: a rejected dialog gives 0, an accepted one 1.
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    act(dialog);
    return finished.isEmpty() ? -1 : finished.first().first().toInt();
}

TEST(NoticeDialogsTest, QuestionShowsItsTitleAndTextAndAnswersWithItsButtons) {
    for (const auto& answer : QList<QPair<const char*, int>>{{"confirm_bt", 1}, {"cancel_bt", 0}}) {
        const char* button = answer.first;
        auto* dialog = new OpSelDialog(QStringLiteral("恢复工程文件"), QStringLiteral("问题"));
        EXPECT_EQ(dialog->findChild<QLabel*>("op_title")->text(), "恢复工程文件");
        EXPECT_EQ(dialog->findChild<QLabel*>("op_content")->text(), "问题");
        // Nothing here deletes the dialog. The pointer turning null after the answer proves that
        // it deletes itself.
        QPointer<OpSelDialog> alive(dialog);
        EXPECT_EQ(OpenAndAct<OpSelDialog>(dialog, [button](OpSelDialog* d) { test::ClickChild(d, button); }), answer.second);
        EXPECT_TRUE(test::WaitUntil([&] { return alive.isNull(); }));
    }
    // Return says 确定 wherever the focus stands; Escape 取消.
    for (const auto& answer : QList<QPair<Qt::Key, int>>{{Qt::Key_Return, 1}, {Qt::Key_Enter, 1}, {Qt::Key_Escape, 0}}) {
        auto* dialog = new OpSelDialog(QStringLiteral("恢复工程文件"), QStringLiteral("问题"));
        EXPECT_EQ(OpenAndAct<OpSelDialog>(dialog,
                                          [&](OpSelDialog* d) {
                                              // A focused push button in a dialog normally takes
                                              // Return as its own click, so focusing the cancel
                                              // button is the hard case: a result of 1 shows that
                                              // Return does not follow the focus.
                                              auto* cancel = d->findChild<QPushButton*>("cancel_bt");
                                              cancel->setFocus();
                                              QTest::keyClick(cancel, answer.first);
                                          }),
                  answer.second)
            << answer.first;
    }
}

TEST(NoticeDialogsTest, CreationNoticeRecordsOnlyWhenTickedAndEscapeRefuses) {
    enum class Answer { kClick, kReturn, kEscape };
    // One way of answering the notice, with the expected dialog result and the number of
    // haveShowClick signals. A tick followed by Escape expects 0 and 0: the tick by itself records
    // nothing, it counts with an accepting answer.
    struct Case {
        bool tick;
        Answer answer;
        int result;
        int recorded;
    };
    for (const Case& c : {Case{false, Answer::kClick, 1, 0}, Case{true, Answer::kClick, 1, 1},
                          Case{true, Answer::kReturn, 1, 1}, Case{true, Answer::kEscape, 0, 0}}) {
        auto* dialog = new CreateAgreement1Dialog();
        QSignalSpy recorded(dialog, &CreateAgreement1Dialog::haveShowClick);
        const int result = OpenAndAct<CreateAgreement1Dialog>(dialog, [&](CreateAgreement1Dialog* d) {
            auto* box = d->findChild<QCheckBox*>("not_show_cb");
            EXPECT_EQ(box->text(), "下次不再提醒");
            box->setChecked(c.tick);
            if (c.answer == Answer::kEscape) {
                QTest::keyClick(d, Qt::Key_Escape);
            } else if (c.answer == Answer::kReturn) {
                // With the focus where a person's Tab leaves it: on the box.
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                EXPECT_EQ(d->findChild<QPushButton*>("post_bt")->text(), "我已知悉");
                test::ClickChild(d, "post_bt");
            }
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(recorded.count(), c.recorded);
    }
}

// The box must show on the dark body whether ticked or not: clear, a light outline
// around the body's colour; ticked, the red mark.
TEST(NoticeDialogsTest, CreationNoticeBoxShowsOnTheDarkBodyTickedOrNot) {
    auto* dialog = new CreateAgreement1Dialog();
    dialog->show();
    // The colours are read from the box as it is drawn, so the window must really be on the screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* box = dialog->findChild<QCheckBox*>("not_show_cb");
    const QColor body(0x24, 0x28, 0x2C);
    for (const bool ticked : {false, true}) {
        box->setChecked(ticked);
        const test::CheckBoxLook look = test::LookOf(box);
        EXPECT_EQ(look.size, QSize(16, 16));
        EXPECT_EQ(look.corner, body) << ticked;
        if (ticked) {
            EXPECT_GT(look.reddest, 150);
        } else {
            // The body's lightness is (44 + 36) / 2 = 40, from its largest and smallest channel,
            // so the outline of a clear box must hold a pixel lighter than 120.
            EXPECT_GT(look.lightest, body.lightness() + 80);
        }
    }
    // This dialog is shown but never answered, so the test has to delete it itself.
    delete dialog;
}

class CrashDialogTest : public ::testing::Test {
protected:
    ModelProvider* Bus() const { return Singleton<ModelProvider>::Instance(); }
    // The fallback differs from the empty string a refusal stores, so an absent key cannot pass
    // for a forgotten dump.
    QString DumpId() const { return Bus()->GetStringSetting("crash_with_log", "cl_latest_crash_dump_id", "unset"); }

    test::SettingsScope settings_;
};

TEST_F(CrashDialogTest, RefuseForgetsTheDumpAllowStoresTheChoicesEscapeWritesNothing) {
    Bus()->SetSetting("crash_with_log", "cl_latest_crash_dump_id", QStringLiteral("d-1"));
    // Each run makes a fresh dialog, while the settings carry over from one run to the next.
    auto run = [](const std::function<void(UploadCrashDialog*)>& act) {
        return OpenAndAct<UploadCrashDialog>(new UploadCrashDialog(QStringLiteral("d-1"), 7), act);
    };
    // Escape finishes with 0 just as a refusal does. What tells the two apart is the stored dump
    // id, which stays after Escape and is emptied by the refusing buttons below.
    EXPECT_EQ(run([](UploadCrashDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }), 0);
    EXPECT_EQ(DumpId(), "d-1");
    EXPECT_FALSE(Bus()->GetBoolSetting("crash_with_log", "cl_is_nr_show_upload_crash_tips", false));
    // Return allows, as 允许 does.
    EXPECT_EQ(run([](UploadCrashDialog* d) { QTest::keyClick(d, Qt::Key_Return); }), 1);
    EXPECT_EQ(DumpId(), "d-1");

    // Both boxes start clear: allowing at once neither sends the project nor
    // silences the question; each is the person's own tick.
    struct Ticks {
        bool project;
        bool no_reminder;
    };
    // The rounds build on each other. The second stores true for the reminder, and the third must
    // find that box clear again and write false over the stored value.
    for (const Ticks ticks : {Ticks{false, false}, Ticks{false, true}, Ticks{true, false}}) {
        EXPECT_EQ(run([ticks](UploadCrashDialog* d) {
                      auto* project = d->findChild<QCheckBox*>("upload_project_cb");
                      auto* no_reminder = d->findChild<QCheckBox*>("no_rem_cb");
                      EXPECT_FALSE(project->isChecked());
                      EXPECT_FALSE(no_reminder->isChecked());
                      if (ticks.project) {
                          // Clicks close to the left edge at half the height, where the box's
                          // indicator is. The default point is the widget's centre, which lies
                          // outside the reacting part when the widget is wider than its label.
                          QTest::mouseClick(project, Qt::LeftButton, {}, QPoint(8, project->height() / 2));
                      }
                      if (ticks.no_reminder) {
                          QTest::mouseClick(no_reminder, Qt::LeftButton, {}, QPoint(8, no_reminder->height() / 2));
                      }
                      test::ClickChild(d, "post_bt");
                  }),
                  1);
        EXPECT_EQ(DumpId(), "d-1");
        // The fallback is the opposite of the expected value, so the check fails when the dialog
        // wrote nothing. With the reminder ticked, true is expected and false is the fallback.
        EXPECT_EQ(Bus()->GetBoolSetting("crash_with_log", "cl_is_nr_show_upload_crash_tips", !ticks.no_reminder),
                  ticks.no_reminder);
        EXPECT_EQ(Bus()->GetBoolSetting("crash_with_log", "cl_is_upload_crash_pro_file", !ticks.project), ticks.project);
    }

    for (const char* button : {"cancel_bt", "close_bt"}) {
        // The id is stored anew for each button, since the first refusal empties it and the second
        // would otherwise prove nothing.
        Bus()->SetSetting("crash_with_log", "cl_latest_crash_dump_id", QStringLiteral("d-1"));
        EXPECT_EQ(run([button](UploadCrashDialog* d) { test::ClickChild(d, button); }), 0) << button;
        EXPECT_EQ(DumpId(), "") << button;
    }
}

TEST(NoticeDialogsTest, OverwriteQuestionIsTheConfirmDialogEscapeSaysNoReturnYes) {
    DialogSeams::Reset();
    // Must be armed before confirm_overwrite, which returns only after the dialog closes; the
    // timer fires from the dialog's own event loop. It acts once and then stops, so each call
    // below needs a new one.
    test::WhenShown<CommonConfirmDialog>([](CommonConfirmDialog* d) {
        EXPECT_EQ(d->windowTitle(), "提示");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(DialogSeams::Get().confirm_overwrite(nullptr), 0);
    test::WhenShown<CommonConfirmDialog>([](CommonConfirmDialog* d) { test::ClickChild(d, "post_bt"); });
    EXPECT_EQ(DialogSeams::Get().confirm_overwrite(nullptr), 1);
    // Return confirms, also with the focus on 取消.
    test::WhenShown<CommonConfirmDialog>([](CommonConfirmDialog* d) {
        d->cancel_button()->setFocus();
        QTest::keyClick(d->cancel_button(), Qt::Key_Return);
    });
    EXPECT_EQ(DialogSeams::Get().confirm_overwrite(nullptr), 1);
}

TEST(NoticeDialogsTest, AccountClosedNoticeHasOneButton) {
    auto* dialog = new BlackUserDialog();
    // findChildren searches the whole tree, so a second push button nested anywhere in the dialog
    // would be counted too.
    EXPECT_EQ(dialog->findChildren<QPushButton*>().size(), 1);
    EXPECT_EQ(OpenAndAct<BlackUserDialog>(dialog, [](BlackUserDialog* d) { test::ClickChild(d, "post_bt"); }), 1);
    // Return and Enter say 确定, also with the focus on it; Escape closes the notice.
    const struct {
        Qt::Key key;
        bool on_button;
        int result;
    } keys[] = {{Qt::Key_Return, false, 1}, {Qt::Key_Enter, false, 1}, {Qt::Key_Return, true, 1}, {Qt::Key_Escape, false, 0}};
    for (const auto& k : keys) {
        // The guarded pointer makes the delete at the end of the round harmless in both cases: if
        // the notice has already gone, it deletes null.
        QPointer<BlackUserDialog> notice(new BlackUserDialog());
        const int result = OpenAndAct<BlackUserDialog>(notice, [&k](BlackUserDialog* d) {
            // The key goes to the dialog itself or, for the third row, to the focused button, to
            // show that both ways give the same answer.
            QWidget* target = d;
            if (k.on_button) {
                target = d->findChild<QPushButton*>("post_bt");
                target->setFocus();
            }
            QTest::keyClick(target, k.key);
        });
        EXPECT_EQ(result, k.result) << k.key << " on the button: " << k.on_button;
        delete notice.data();
    }
}

}  // namespace
}  // namespace quorvel
