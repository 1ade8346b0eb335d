#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include "view/util/restored_frame_fit.h"

namespace quorvel {
namespace {

struct FitCase {
    const char* name;
    QRect client;
    QRect expected;
};

// A frame of 1 px each side, a 20 px title bar and a 5 px bottom edge, as the
// window manager of the road draws it, on a 1920×1080 screen.
TEST(RestoredFrameFitTest, TheFrameEndsInsideTheAvailableArea) {
    const QMargins frame(1, 20, 1, 5);
    const QRect available(0, 0, 1920, 1080);
    const FitCase cases[] = {
        {"a window that fits stays", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"the whole screen as client shrinks below the title bar", QRect(0, 0, 1920, 1080), QRect(1, 20, 1918, 1055)},
        {"a title bar above the screen comes down", QRect(300, 5, 800, 600), QRect(300, 20, 800, 600)},
        {"past the bottom right moves back in", QRect(1500, 900, 800, 600), QRect(1119, 475, 800, 600)},
        {"past the left edge moves right", QRect(-50, 100, 800, 600), QRect(1, 100, 800, 600)},
        {"too wide only narrows", QRect(0, 200, 2500, 600), QRect(1, 200, 1918, 600)},
    };
    for (const FitCase& fit : cases) {
        EXPECT_EQ(RestoredFrameFit::FittedClient(fit.client, frame, available), fit.expected) << fit.name;
    }
    // A panel along the top: the title bar goes below it.
    EXPECT_EQ(RestoredFrameFit::FittedClient(QRect(0, 0, 1920, 1080), frame, QRect(0, 30, 1920, 1050)),
              QRect(1, 50, 1918, 1025));
}

// A window filling the screen's area as client, maximised, then restored: its
// frame lies on the screen. What the person does afterwards is theirs.
TEST(RestoredFrameFitTest, ARestoredWindowsFrameLiesOnTheScreenAndLaterSizesAreThePersons) {
    QMainWindow window;
    new RestoredFrameFit(&window);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    window.setGeometry(available);
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 2000));

    // The platform gives the restored window its old place after it reported the state.
    const QRect maximised = window.geometry();
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.geometry() != maximised; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window.frameGeometry()); }, 2000))
        << "frame " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    EXPECT_NE(window.frameGeometry(), window.geometry());

    window.resize(available.width() + 200, available.height() + 200);
    QTest::qWait(50);
    EXPECT_EQ(window.size(), QSize(available.width() + 200, available.height() + 200));
}

}  // namespace
}  // namespace quorvel
