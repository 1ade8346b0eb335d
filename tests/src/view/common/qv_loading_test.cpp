/*
 * Exercises the modal loading dialog, the small spinner widget and the view contract that reaches
 * the shared dialog and toast. The dialog tests drive Start and Finish and watch two timers, one
 * that turns the ring of dots and one that ends the wait. The spinner is checked by its angle and
 * by the pixels it paints. Placement tests set up a main window first, since the dialog takes its
 * position from it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "../../core/support/core_test_support.h"
#include "common_widgets_test_support.h"
#include "view/common/base_view_interface.h"
#include "view/common/qv_loading.h"
#include "view/common/qv_loading1.h"
#include "view/common/qv_toast.h"

namespace quorvel {
namespace {

// Finds both timers by object name, so those names are part of what the dialog must keep. The
// dialog is declared before the pointers because their initializers search it.
class QvLoadingTest : public ::testing::Test {
protected:
    // Closes a dialog that a failed assertion left open; Finish on an idle one just returns false.
    ~QvLoadingTest() override { loading.Finish(); }

    QvLoading loading;
    QTimer* animation = loading.findChild<QTimer*>("animation_timer");
    QTimer* timeout = loading.findChild<QTimer*>("timeout_timer");
};

TEST_F(QvLoadingTest, DotsRingTheCentreClockwiseFromTheLeft) {
    // The ring's centre is (70, 70), not the middle of the 150 px dialog. Straight neighbours lie
    // 30 px away and diagonal ones 20 px on each axis: index 0 is (70 - 30, 70) and index 1 is (70
    // - 20, 70 - 20). Since y grows downwards, this order runs clockwise.
    const QPoint expected[] = {{40, 70}, {50, 50}, {70, 40}, {90, 50}, {100, 70}, {90, 90}, {70, 100}, {50, 90}};
    for (int i = 0; i < QvLoading::kDotCount; ++i) {
        EXPECT_EQ(loading.DotCenter(i), expected[i]) << i;
        EXPECT_EQ(loading.DotRadius(i), i + 1) << i;
    }
    EXPECT_EQ(loading.size(), QSize(150, 150));
    EXPECT_TRUE(loading.isModal());
}

TEST_F(QvLoadingTest, StartCentresOnceAndFinishCloses) {
    test::ScopedMainWindow main(QRect(100, 50, 1280, 720));
    // Finish reports whether there was an open dialog to close, so it is false before the first
    // Start.
    EXPECT_FALSE(loading.Finish());
    EXPECT_FALSE(animation->isActive());
    EXPECT_FALSE(timeout->isActive());

    loading.Start();
    EXPECT_TRUE(loading.isVisible());
    // Half the main window's size less half the dialog's 150 px, from the window's corner: 100 +
    // 640 - 75 = 665 and 50 + 360 - 75 = 335.
    EXPECT_EQ(loading.pos(), QPoint(100 + 640 - 75, 50 + 360 - 75));
    EXPECT_EQ(animation->interval(), 100);
    EXPECT_TRUE(timeout->isSingleShot());
    EXPECT_EQ(timeout->interval(), 15000);

    // A second start neither moves nor restarts anything.
    QTest::qWait(60);
    // A restarted timer would jump back towards 15000 ms and exceed this value, which the wait has
    // already brought down.
    const int remaining = timeout->remainingTime();
    main.window()->move(300, 300);
    loading.Start();
    EXPECT_EQ(loading.pos(), QPoint(665, 335));
    EXPECT_LE(timeout->remainingTime(), remaining);

    EXPECT_TRUE(loading.Finish());
    EXPECT_FALSE(loading.isVisible());
    EXPECT_FALSE(animation->isActive());
    EXPECT_FALSE(timeout->isActive());
}

// Only the person's Escape is a cancel; a view's Finish and the time-out are not.
TEST_F(QvLoadingTest, EscapeCancelsAndStopsTheRingWhereFinishDoesNotCancel) {
    test::ScopedMainWindow main(QRect(100, 50, 1280, 720));
    QSignalSpy cancels(&loading, &QvLoading::SnCancelled);
    loading.Start();
    EXPECT_TRUE(loading.Finish());
    loading.Start();
    // Starts the same timer with 1 ms, so the time-out path runs without the 15 s wait.
    timeout->start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loading.isVisible(); }, 1000));
    EXPECT_EQ(cancels.count(), 0);

    loading.Start();
    QTest::keyClick(&loading, Qt::Key_Escape);
    EXPECT_FALSE(loading.isVisible());
    EXPECT_FALSE(animation->isActive());
    EXPECT_FALSE(timeout->isActive());
    EXPECT_EQ(cancels.count(), 1);
}

TEST_F(QvLoadingTest, LargestDotTravelsClockwiseAndResumesWhereItStopped) {
    loading.Start();
    // Dot 7 starts with the largest radius, 8. One step clockwise hands it to dot 0, and the 1
    // that dot 0 had moves on to dot 1.
    ASSERT_TRUE(test::WaitUntil([&] { return loading.DotRadius(0) == 8; }, 1000));
    EXPECT_EQ(loading.DotRadius(1), 1);
    loading.Finish();
    // Read after Finish has stopped the animation, so no tick can change it before the comparison.
    const int first = loading.DotRadius(0);
    loading.Start();
    EXPECT_EQ(loading.DotRadius(0), first);
}

// With no main window to centre on, the dialog falls back to (0, 0).
TEST(QvLoadingWithoutMainWindow, GoesToTheOrigin) {
    QvLoading loading;
    loading.Start();
    EXPECT_EQ(loading.pos(), QPoint(0, 0));
    loading.Finish();
}

// The spinner only turns while someone can see it.
TEST(QvLoading1Test, SpinsOnlyWhileVisibleAndDrawsTheRingScaledToTheShorterSide) {
    QWidget page;
    page.resize(100, 100);
    auto* spinner = new QvLoading1(&page);
    spinner->setGeometry(0, 0, 20, 40);
    // A child of a page not yet shown is not visible itself, so it must not spin yet.
    EXPECT_FALSE(spinner->IsSpinning());
    page.show();
    EXPECT_TRUE(spinner->IsSpinning());
    const int start = spinner->angle();
    ASSERT_TRUE(test::WaitUntil([&] { return spinner->angle() != start; }, 1000));
    spinner->hide();
    EXPECT_FALSE(spinner->IsSpinning());

    // Even at one degree a call, 400 calls pass a full turn, so the angle has to wrap to stay
    // within 0 to 359.
    for (int i = 0; i < 400; ++i) {
        spinner->refresh();
    }
    EXPECT_GE(spinner->angle(), 0);
    EXPECT_LT(spinner->angle(), 360);

    QImage image(20, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaving out the window background flag keeps untouched pixels transparent, so what has alpha
    // below was painted by the spinner.
    spinner->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Grows into the bounding box of the painted pixels.
    QRect painted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                painted |= QRect(x, y, 1, 1);
            }
        }
    }
    // Outer diameter 20 * 80 / 200 = 8 px around the centre (10, 20).
    EXPECT_LE(painted.width(), 9);
    // One pixel either way leaves room for smoothed edges.
    EXPECT_GE(painted.width(), 7);
    EXPECT_TRUE(painted.center().y() >= 18 && painted.center().y() <= 21);
}

// Views reach the shared toast and loading dialog through their contract.
class RecordingView : public BaseViewInterface {
public:
    void InitView() override {}
    void InitData() override {}
};

// Both objects are process-wide singletons, so the test releases the toast and hides the dialog
// instead of leaving them open for later tests.
TEST(BaseViewInterfaceTest, ForwardsToTheSharedToastAndLoadingDialog) {
    RecordingView view;
    view.ShowToast(QStringLiteral("已保存"), 0);
    // The label is looked up after ShowToast because the toast builds its form with the first
    // message.
    QvToast* toast = Singleton<QvToast>::Instance();
    EXPECT_EQ(toast->findChild<QLabel*>("content_text")->text(), QStringLiteral("已保存"));
    toast->Release();

    QvLoading* loading = Singleton<QvLoading>::Instance();
    view.ShowLoading();
    EXPECT_TRUE(loading->isVisible());
    view.HideLoading();
    EXPECT_FALSE(loading->isVisible());
}

}  // namespace
}  // namespace quorvel
