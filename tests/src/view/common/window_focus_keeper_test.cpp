#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include "view/common/qv_loading.h"
#include "view/common/window_focus_keeper.h"

namespace quorvel {
namespace {

// The editor's road to a save: a modal chooser parented on the window closes,
// the parentless busy ring shows at once and hides when the save is done. Each
// time the window is active again, so its shortcuts work without a click.
class WindowFocusKeeperTest : public ::testing::Test {
protected:
    WindowFocusKeeperTest() {
        qApp->installEventFilter(&keeper);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
    }
    ~WindowFocusKeeperTest() override {
        loading.Finish();
        qApp->removeEventFilter(&keeper);
    }

    static bool ComesBack(QWidget* target) {
        return QTest::qWaitFor([target] { return QApplication::activeWindow() == target; }, 2000);
    }

    WindowFocusKeeper keeper;
    QMainWindow window;
    QvLoading loading;
};

TEST_F(WindowFocusKeeperTest, WindowIsActiveAfterAChooserAndTheBusyRing) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    {
        QDialog chooser(&window);
        QTimer::singleShot(50, &chooser, &QDialog::accept);
        chooser.exec();
    }
    loading.Start();
    EXPECT_EQ(keeper.OpenerOf(&loading), &window);
    QTest::qWait(50);
    loading.Finish();
    EXPECT_TRUE(ComesBack(&window));

    // A parentless notice opened from the window gives it back as well.
    QDialog notice;
    notice.setModal(true);
    notice.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&notice));
    notice.hide();
    EXPECT_TRUE(ComesBack(&window));
}

TEST_F(WindowFocusKeeperTest, PopupsAreNoOnesOpener) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget popup(nullptr, Qt::Popup);
    popup.show();
    QDialog notice;
    notice.setModal(true);
    notice.show();
    EXPECT_EQ(keeper.OpenerOf(&notice), &window);
    notice.hide();
    popup.hide();
}

// A window manager that falls back to the window under a window-modal dialog
// leaves the keys where the dialog blocks them all: they go on to the dialog. A
// window the dialog does not block keeps them.
TEST_F(WindowFocusKeeperTest, BlockedWindowHandsTheKeysToItsModal) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QDialog dialog(&window);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    window.activateWindow();
    EXPECT_TRUE(ComesBack(&dialog));

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), &other);
    dialog.reject();
}

}  // namespace
}  // namespace quorvel
