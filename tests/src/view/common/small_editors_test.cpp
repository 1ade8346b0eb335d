/*
 * Checks two small helpers of the editor by sending keys and clicks to shown widgets. For the line
 * edit, signal spies count commits and cancels as the focus leaves by Enter, by a press elsewhere
 * or by Escape. For the indicator, the placement beside a control is compared with computed screen
 * coordinates.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "view/common/focus_clear_line_edit.h"
#include "view/common/widget_value_indicator.h"

namespace quorvel {
namespace {

class FocusClearLineEditTest : public ::testing::Test {
protected:
    FocusClearLineEditTest() {
        window.resize(300, 100);
        edit = new FocusClearLineEdit(&window);
        edit->setGeometry(10, 10, 60, 20);
        other = new QWidget(&window);
        other->setGeometry(100, 10, 100, 50);
        window.show();
        window.activateWindow();
        // hasFocus() is true only in the active window, so each test depends on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Leaves the whole text selected, so the next typed character replaces it unless the cursor is
    // moved first. A failed assertion here returns only from this helper, and the calling test
    // runs on.
    void StartEditing(const QString& text) {
        edit->setText(text);
        edit->show();
        edit->selectAll();
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
    }

    QWidget window;
    FocusClearLineEdit* edit = nullptr;
    QWidget* other = nullptr;
};

TEST_F(FocusClearLineEditTest, EnterCommitsOnceThroughTheFocusLoss) {
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(edit->contextMenuPolicy(), Qt::NoContextMenu);
    QSignalSpy commits(edit, &FocusClearLineEdit::CommitValue);
    StartEditing("3.5");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->hasFocus());
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits[0][0].toString(), "3.5");
    // The edit has already lost the focus, so a second Enter sent straight to it must not commit
    // again.
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(commits.size(), 1);
}

TEST_F(FocusClearLineEditTest, PressInsideKeepsTheFocusElsewhereCommitsAndEscapeCancels) {
    QSignalSpy commits(edit, &FocusClearLineEdit::CommitValue);
    QSignalSpy cancels(edit, &FocusClearLineEdit::CancelValue);
    StartEditing("-6");
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(commits.size(), 0);

    // End drops the selection, so typing 12 extends -6 to -612 instead of replacing it.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "12");
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(edit->hasFocus());
    ASSERT_EQ(commits.size(), 1);
    EXPECT_EQ(commits[0][0].toString(), "-612");

    // The application-wide watch ends with the edit.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(commits.size(), 1);

    // Escape lets go of the keys without the text, also for a shortcut of the
    // window that wants Escape; the next press elsewhere commits nothing.
    QAction window_escape(&window);
    window_escape.setShortcut(Qt::Key_Escape);
    window.addAction(&window_escape);
    QSignalSpy window_escapes(&window_escape, &QAction::triggered);
    StartEditing("-6");
    // The 9 replaces the selected -6, so the cancelled edit holds a changed text.
    QTest::keyClicks(edit, "9");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(cancels.size(), 1);
    EXPECT_EQ(window_escapes.size(), 0);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(commits.size(), 1);
}

TEST(WidgetValueIndicatorTest, FollowsTheMouseWithinTheControlAndSitsAtItsOffset) {
    QWidget window;
    window.setGeometry(100, 100, 400, 200);
    auto* control = new QWidget(&window);
    control->setGeometry(50, 40, 120, 20);
    window.show();
    WidgetValueIndicator indicator(control);
    EXPECT_EQ(indicator.size(), QSize(45, 25));
    EXPECT_TRUE(indicator.windowFlags().testFlag(Qt::ToolTip));
    EXPECT_TRUE(indicator.isHidden());
    indicator.SetText("-3.2");
    EXPECT_EQ(indicator.Text(), "-3.2");

    const QPoint left = control->mapToGlobal(QPoint(0, 0));
    const int right = control->mapToGlobal(control->rect().bottomRight()).x();
    struct Case {
        qreal mouse_x;
        int centre_x;
    };
    // With the control's left edge at 150 its right is 150 + 119 = 269. The mouse at 180.4, 469
    // and 100 then gives centres 180, 269 and 150.
    for (const Case& c : {Case{left.x() + 30.4, left.x() + 30}, Case{right + 200.0, right}, Case{left.x() - 50.0, left.x()}}) {
        indicator.PlaceAt(control, QPointF(c.mouse_x, left.y() + 500), -30);
        // 22 is half the width of 45, rounded down: a centre at 180 puts x at 158.
        EXPECT_EQ(indicator.x(), c.centre_x - 22) << c.mouse_x;
        // The mouse is 500 px below the control's top, yet y comes from that top and the offset
        // alone.
        EXPECT_EQ(indicator.y(), left.y() - 30) << c.mouse_x;
    }
}

}  // namespace
}  // namespace quorvel
