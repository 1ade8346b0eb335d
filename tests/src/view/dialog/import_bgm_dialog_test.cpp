/*
 * Simulated clicks and key presses drive ImportBgmDialog here, checking its fixed look, the result
 * it finishes with and the boolean it leaves in the local settings. The fixture creates a local
 * provider under a scoped data root before each test, and Stored() reads the answer back with a
 * chosen default. A finished dialog is only queued for deletion, so the tests flush deferred
 * deletes themselves before the next one opens.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <utility>

#include "../../core/support/core_test_support.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/dialog/import_bgm_dialog.h"

namespace quorvel {
namespace {

class ImportBgmDialogTest : public ::testing::Test {
protected:
    void SetUp() override { settings()->CreateLocalProvider(); }
    void TearDown() override {
        // Runs before the fixture's own members are destroyed, so the settings are released while
        // the data root is still in place.
        settings()->SlRelease();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static ModelProvider* settings() { return Singleton<ModelProvider>::Instance(); }
    // The stored answer, or `absent` when nothing is stored.
    static bool Stored(bool absent) {
        // Reading with both defaults tells a missing key from a stored one: a missing key gives
        // back true for true and false for false, while a stored value gives the same answer
        // twice.
        return settings()->GetBoolSetting("preferences", "preferences_material_set_bpm_1", absent);
    }

    test::ScopedDataRoot root;
    QWidget parent;
};

TEST_F(ImportBgmDialogTest, FormStartsWithTheReminderBoxUnticked) {
    auto* dialog = new ImportBgmDialog(&parent);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("quorvel__ImportBgmDialog"));
    EXPECT_EQ(dialog->minimumSize(), QSize(360, 220));
    EXPECT_EQ(dialog->maximumSize(), QSize(360, 220));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("提示"));
    const auto* message = dialog->findChild<QLabel*>(QStringLiteral("tips1_text_2"));
    EXPECT_EQ(message->text(), QStringLiteral("添加伴奏后将改变您的工程速度，确认要使用该伴奏吗？"));
    EXPECT_TRUE(message->wordWrap());
    auto* never_again = dialog->findChild<QCheckBox*>(QStringLiteral("impot_lrc_cb"));
    EXPECT_EQ(never_again->text(), QStringLiteral("下次不再提醒"));
    EXPECT_FALSE(never_again->isChecked());
    delete dialog;
}

TEST_F(ImportBgmDialogTest, OnlyConfirmStoresWhetherToAskAgain) {
    struct Case {
        bool tick;
        const char* button;
        int result;
        bool stored_if_absent_true;  // the key read with default true
        bool stored_if_absent_false;
    };
    // The rows share one settings store, so their order matters: cancel must come first, while the
    // key is still absent. The second row writes true, and the third overwrites it with false,
    // which then reads as false under either default.
    const Case cases[] = {
        {true, "cancel_bt", 0, true, false},  // nothing stored
        {false, "post_bt", 1, true, true},    // "ask again" stored, key written
        {true, "post_bt", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        SCOPED_TRACE(c.tick);
        QPointer<ImportBgmDialog> dialog = new ImportBgmDialog(&parent);
        // Neither 0 nor 1, so a dialog that never emits finished fails the comparison.
        int result = -1;
        QObject::connect(dialog, &QDialog::finished, [&result](int r) { result = r; });
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        if (c.tick) {
            // Without a position the click would land in the middle of the widget; this one goes
            // to the left end, where the indicator is drawn.
            QTest::mouseClick(dialog->findChild<QCheckBox*>(QStringLiteral("impot_lrc_cb")), Qt::LeftButton,
                              {}, QPoint(8, 8));
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Stored(true), c.stored_if_absent_true);
        EXPECT_EQ(Stored(false), c.stored_if_absent_false);
        // No event loop runs between the rounds, so the deletion queued on closing has to be
        // delivered by hand before the pointer can read null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

// Return uses the accompaniment wherever the focus stands, 取消 included; Escape does not.
TEST_F(ImportBgmDialogTest, ReturnConfirmsEscapeCancels) {
    for (const auto& [key, expected] : {std::pair{Qt::Key_Return, 1}, std::pair{Qt::Key_Enter, 1}, std::pair{Qt::Key_Escape, 0}}) {
        QPointer<ImportBgmDialog> dialog = new ImportBgmDialog(&parent);
        int result = -1;
        QObject::connect(dialog, &QDialog::finished, [&result](int r) { result = r; });
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel_bt"));
        // In a plain QDialog a focused auto-default button is the one Return presses, so focus on
        // cancel is the case most likely to give 0 instead of 1.
        cancel->setFocus();
        QTest::keyClick(cancel, key);
        EXPECT_EQ(result, expected) << key;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace quorvel
