/*
 * Checks the shift validator on its own, then drives the tone dialog through simulated keyboard
 * and mouse input. The fixture opens a dialog under a parent widget and records reported tones and
 * the finish code, which the tests compare with the text left in the field. A test that opens
 * several dialogs has to clear the recorded tones and flush the pending deletion between rounds,
 * because the fixture's fields are shared by those rounds.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <tuple>

#include "view/common/menu_common.h"
#include "view/dialog/fix_up_int_validator.h"
#include "view/dialog/rising_falling_tone_dialog.h"

namespace quorvel {
namespace {

TEST(FixUpIntValidatorTest, RepairAlwaysGivesTheTopAndValidationStaysTheBases) {
    FixUpIntValidator shift(-6, 6, nullptr);
    // "0" already lies within -6..6 and still becomes "6", so the repair does not depend on what
    // was entered.
    for (const char* text : {"", "-", "+", "9", "0"}) {
        QString input = QString::fromLatin1(text);
        shift.fixup(input);
        EXPECT_EQ(input, QStringLiteral("6")) << text;
    }
    // A second range shows that the replacement comes from the upper bound passed in, not from a
    // fixed 6.
    FixUpIntValidator other(0, 12, nullptr);
    QString input;
    other.fixup(input);
    EXPECT_EQ(input, QStringLiteral("12"));

    struct Case {
        const char* text;
        QValidator::State state;
    };
    // 8 exceeds the top but has no more digits than 6, so it counts as Intermediate and can be
    // typed; 10 has one digit too many and is Invalid. A negative number below the bottom, such as
    // -7, is refused outright.
    for (const Case& c : {Case{"-3", QValidator::Acceptable}, Case{"6", QValidator::Acceptable},
                          Case{"8", QValidator::Intermediate}, Case{"-", QValidator::Intermediate},
                          Case{"-7", QValidator::Invalid}, Case{"10", QValidator::Invalid}}) {
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(shift.validate(text, pos), c.state) << c.text;
    }
}

class RisingFallingToneDialogTest : public ::testing::Test {
protected:
    void Open(int tone) {
        dialog = new RisingFallingToneDialog(tone, &parent);
        // The dialog is also the context object, so both connections end when it is destroyed.
        QObject::connect(dialog, &RisingFallingToneDialog::notifyToneChange, dialog,
                         [this](int t) { changes.append(t); });
        QObject::connect(dialog, &QDialog::finished, dialog, [this](int r) { result = r; });
        parent.show();
        dialog->open();
        dialog->activateWindow();
        // Keyboard focus needs an active window, so the focus checks and key input in the tests
        // depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Looked up again for each dialog, since the previous line edit is destroyed along with
        // its dialog.
        edit = dialog->findChild<QLineEdit*>(QStringLiteral("tone_edit"));
        ASSERT_NE(edit, nullptr);
    }
    // Clears the field and types `text` into it with the keyboard.
    void Type(const QString& text) const {
        edit->setFocus();
        edit->selectAll();
        // An explicit delete is needed for empty `text`: keyClicks would then send nothing and the
        // old value would remain.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    void Confirm() const {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("post_bt")), Qt::LeftButton);
    }

    QWidget parent;
    // Turns null once the dialog is deleted, which lets a test observe the deletion.
    QPointer<RisingFallingToneDialog> dialog;
    QLineEdit* edit = nullptr;
    QList<int> changes;
    // -1 means not finished yet; it differs from both QDialog::Rejected (0) and QDialog::Accepted
    // (1).
    int result = -1;
};

TEST_F(RisingFallingToneDialogTest, FormIsAFixedFramelessToolWindowShowingTheShift) {
    Open(-2);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("quorvel__RisingFallingToneDialog"));
    EXPECT_EQ(dialog->minimumSize(), QSize(360, 180));
    EXPECT_EQ(dialog->maximumSize(), QSize(360, 180));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("升降调"));
    EXPECT_EQ(edit->text(), QStringLiteral("-2"));
    EXPECT_EQ(edit->maxLength(), 2);
    EXPECT_TRUE(edit->alignment().testFlag(Qt::AlignRight));
    EXPECT_NE(qobject_cast<const FixUpIntValidator*>(edit->validator()), nullptr);
}

TEST_F(RisingFallingToneDialogTest, EnteredTextIsRepairedOrRefusedAndOnlyAChangeIsReported) {
    struct Case {
        const char* typed;
        Qt::Key leave;  // Return ends the entry and confirms it, Tab moves on
        const char* shown;
        QList<int> reported;
    };
    // Each case starts from a shift of 2. Typing "8" is let through as Intermediate, then repaired
    // to "6" on leaving the field, so 6 is reported; typing "2" again gives an empty list.
    const Case cases[] = {
        {"8", Qt::Key_Return, "6", {6}},
        {"", Qt::Key_Tab, "6", {6}},
        {"-7", Qt::Key_Return, "6", {6}},  // "-" is all that goes in
        {"-5", Qt::Key_Return, "-5", {-5}},
        {"2", Qt::Key_Tab, "2", {}},  // unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        changes.clear();
        result = -1;
        Open(2);
        Type(QString::fromLatin1(c.typed));
        QTest::keyClick(edit, c.leave);
        EXPECT_FALSE(edit->hasFocus());
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        // Return has already finished the dialog by now, while after Tab it is still open and
        // needs the button.
        if (c.leave != Qt::Key_Return) {
            EXPECT_EQ(result, -1);  // Tab pressed no button
            Confirm();
        }
        EXPECT_EQ(changes, c.reported);
        EXPECT_EQ(result, QDialog::Accepted);
        // Closing merely schedules the deletion. Running it here destroys this dialog before the
        // next round replaces the pointers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

// Typed into the opened dialog, a shift replaces the shown one: after the shown
// 0 the minus was refused and -3 came out as 3.
TEST_F(RisingFallingToneDialogTest, TypingIntoTheOpenedDialogReplacesTheShownShift) {
    for (const auto& [shown, typed, reported] : {std::tuple{0, "-3", -3}, std::tuple{2, "5", 5}}) {
        SCOPED_TRACE(typed);
        changes.clear();
        Open(shown);
        // Type() is not used here because it selects the text itself, which would hide whether the
        // dialog opens with its field focused and ready to be overwritten.
        ASSERT_EQ(dialog->focusWidget(), edit);
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(changes, QList<int>{reported});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RisingFallingToneDialogTest, MenuListsEveryShiftMarksTheShownOneAndWritesThePick) {
    Open(0);
    // Left unconfirmed, so the mark checked below has to follow the field's text, not the 0 passed
    // to Open.
    Type(QStringLiteral("-3"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("tone_sel_click")), Qt::LeftButton);
    const QList<MenuCommon*> menus = dialog->findChildren<MenuCommon*>();
    ASSERT_EQ(menus.size(), 1);
    MenuCommon* menu = menus.first();
    EXPECT_EQ(menu->minimumWidth(), 60);
    QStringList entries;
    QList<int> marked;
    for (int i = 0; i < menu->actions().size(); ++i) {
        entries.append(menu->actions().at(i)->text());
        if (menu->actions().at(i)->isChecked()) {
            marked.append(i);
        }
    }
    EXPECT_EQ(entries, (QStringList{"6", "5", "4", "3", "2", "1", "0", "-1", "-2", "-3", "-4", "-5", "-6"}));
    // Entry i holds the shift 6 - i, so index 9 is -3; the opening shift 0 would be index 6.
    EXPECT_EQ(marked, QList<int>{9});
    QAction* four = menu->actions().at(2);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(four).center());
    EXPECT_EQ(edit->text(), QStringLiteral("4"));

    // The pick changed just the field; cancelling must drop the 4 without reporting it.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel_bt")), Qt::LeftButton);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(changes.isEmpty());
}

// The click that opened the menu leaves its button focused: Return then confirms
// the pick instead of opening the menu again.
TEST_F(RisingFallingToneDialogTest, ReturnAfterAPickFromTheMenuConfirmsThePick) {
    Open(0);
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("tone_sel_click"));
    QTest::mouseClick(button, Qt::LeftButton);
    const QList<MenuCommon*> menus = dialog->findChildren<MenuCommon*>();
    ASSERT_EQ(menus.size(), 1);
    MenuCommon* menu = menus.first();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(2)).center());
    ASSERT_EQ(dialog->focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Return);
    // The dialog's deletion is still pending, so it can be searched here. A menu that is already
    // gone passes as well as a hidden one.
    for (const MenuCommon* shown : dialog->findChildren<MenuCommon*>()) {
        EXPECT_FALSE(shown->isVisible());  // the menu did not open again
    }
    EXPECT_EQ(result, QDialog::Accepted);
    // Index 2 is 6 - 2 = 4, which differs from the opening 0 and is therefore reported, once.
    EXPECT_EQ(changes, QList<int>{4});
}

}  // namespace
}  // namespace quorvel
