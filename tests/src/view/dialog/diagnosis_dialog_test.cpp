/*
 * Drives the diagnosis dialog through its states, idle, diagnosing and done, with real mouse and
 * key events. The buttons are painted rather than being child widgets, so clicks and pixel checks
 * use fixed coordinates in the 360 by 180 window. The ring advances by paint events, which lets
 * most tests step it by repainting, while the last one leaves it to the timer. The callback given
 * to the dialog counts the runs started.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "view/dialog/diagnosis_dialog.h"

namespace quorvel {
namespace {

class DiagnosisDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = new DiagnosisDialog(nullptr, [this] { ++runs; });
        dialog->show();
        // Qt sends paint events to windows that are on screen, so repainting before this point
        // might draw nothing and leave the ring where it is.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    void TearDown() override {
        // The QPointer turns null if the dialog has already been deleted, and deleting null does
        // nothing. Sending the deferred deletes afterwards finishes pending deletions before the
        // next test.
        delete dialog.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void ClickAt(QPoint at) { QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, at); }
    // Paints `frames` times, as the animation timer would.
    void Paint(unsigned frames) {
        for (unsigned i = 0; i < frames; ++i) {
            dialog->repaint();
        }
    }
    // Grabbing renders the widget and so runs its paint code too; the tests call this while idle
    // or done, when no ring is being counted.
    QRgb PixelAt(QPoint at) const { return dialog->grab().toImage().pixel(at); }

    int runs = 0;
    QPointer<DiagnosisDialog> dialog;
};

TEST_F(DiagnosisDialogTest, StartButtonRunsOnceThenTheRingGivesWayToTheResult) {
    EXPECT_EQ(dialog->size(), QSize(360, 180));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("网络诊断"));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("quorvel__DiagnosisDialog"));
    EXPECT_EQ(PixelAt(QPoint(264, 134)), qRgb(0xFF, 0x3A, 0x3A));  // the start button

    // A click beside the button must leave the state alone.
    ClickAt(QPoint(10, 10));
    EXPECT_EQ(dialog->state(), DiagnosisDialog::kIdle);
    ClickAt(QPoint(300, 145));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialog->state(), DiagnosisDialog::kDiagnosing);
    ClickAt(QPoint(300, 145));  // the start spot while diagnosing
    ClickAt(QPoint(10, 10));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialog->state(), DiagnosisDialog::kDiagnosing);

    Paint(DiagnosisDialog::kFrames - 2);  // the press and its repaint drew some frames too
    // With 100 frames this makes 98 + 4 = 102 paints, enough to reach the end even if the press
    // had drawn none.
    Paint(4);
    EXPECT_EQ(dialog->state(), DiagnosisDialog::kDone);
    // Created before the click outside the button, so that a wrong close would be recorded.
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    ClickAt(QPoint(10, 10));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(PixelAt(QPoint(264, 134)), qRgb(0xFF, 0x3A, 0x3A));  // the done button
    ClickAt(QPoint(300, 145));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Accepted);
    EXPECT_EQ(runs, 1);
}

// The painted buttons answer Return as their clicks do: it starts the run when
// idle, does nothing while the ring spins, and closes the result as read.
TEST_F(DiagnosisDialogTest, ReturnPressesTheButtonTheStateShows) {
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialog->state(), DiagnosisDialog::kDiagnosing);
    // The keypad's Enter counts as Return, and neither may start a second run or close the dialog
    // now.
    QTest::keyClick(dialog, Qt::Key_Enter);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(finished.isEmpty());

    Paint(DiagnosisDialog::kFrames + 2);
    ASSERT_EQ(dialog->state(), DiagnosisDialog::kDone);
    QTest::keyClick(dialog, Qt::Key_Enter);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Accepted);
    EXPECT_EQ(runs, 1);
}

TEST_F(DiagnosisDialogTest, EscapeRejectsWithoutStartingTheRun) {
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Rejected);
    EXPECT_EQ(runs, 0);
}

TEST_F(DiagnosisDialogTest, TheRingRunsOnTheTimerToTheResult) {
    // Nothing is painted by hand here, so the dialog's own timer has to move the ring. A full turn
    // takes 100 × 50 = 5000 ms, and the limit of 15000 leaves room for a slow machine.
    ClickAt(QPoint(300, 145));
    // 100 frames of 50 ms.
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog->state() == DiagnosisDialog::kDone; }, 15000));
}

}  // namespace
}  // namespace quorvel
