/*
 * Drives a hover tip on a real button in a shown window with synthetic mouse and leave events,
 * then reads the bubble's visibility, position, hide timer and labels. The fixture builds window,
 * button and tiper anew for each test. Bubble() and TargetRect() ask the live objects on each
 * call, so they give the state at that moment.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common_widgets_test_support.h"
#include "view/common/qv_tool_tiper.h"

namespace quorvel {
namespace {

class QvToolTiperTest : public ::testing::Test {
protected:
    QvToolTiperTest() {
        window.setGeometry(200, 100, 300, 200);
        button = new QPushButton("play", &window);
        button->setGeometry(40, 30, 80, 24);
        tiper = new QvToolTiper(button, QStringLiteral("播放/暂停"), QStringLiteral("Space"));
        window.show();
    }

    QvToolTip* Bubble() const { return tiper->tool_tip(); }
    QRect TargetRect() const {
        // QRect's two-point form takes an inclusive corner: an 80 by 24 button ends at (79, 23),
        // so the global rectangle keeps that size.
        return QRect(button->mapToGlobal(QPoint(0, 0)), button->mapToGlobal(button->rect().bottomRight()));
    }

    QWidget window;
    QPushButton* button = nullptr;
    QvToolTiper* tiper = nullptr;
};

TEST_F(QvToolTiperTest, MoveShowsTheBubbleUnderTheTopEdgeAndItStaysPut) {
    EXPECT_TRUE(button->hasMouseTracking());
    QTest::mouseMove(button, QPoint(10, 10));
    ASSERT_TRUE(Bubble()->isVisible());
    const QRect target = TargetRect();
    // With the target's top at 130 and a bubble 30 high, y must be 130 + 4 + 30 - 1 = 163.
    EXPECT_EQ(Bubble()->y(), target.top() + 4 + Bubble()->height() - 1);
    // Integer centres of odd and even widths can differ by one pixel.
    EXPECT_LE(std::abs(Bubble()->geometry().center().x() - target.center().x()), 1);
    EXPECT_TRUE(Bubble()->findChild<QTimer*>("hide_timer")->isActive());
    EXPECT_EQ(Bubble()->findChild<QTimer*>("hide_timer")->interval(), 10000);

    const QPoint placed = Bubble()->pos();
    QTest::mouseMove(button, QPoint(70, 20));
    EXPECT_EQ(Bubble()->pos(), placed);

    // A plain bubble survives a press on its button.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(70, 20));
    EXPECT_TRUE(Bubble()->isVisible());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(70, 20));
}

TEST_F(QvToolTiperTest, LeavingOrClickingTheBubbleHidesIt) {
    QTest::mouseMove(button, QPoint(10, 10));
    ASSERT_TRUE(Bubble()->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(Bubble()->isVisible());

    QTest::mouseMove(button, QPoint(12, 10));
    ASSERT_TRUE(Bubble()->isVisible());
    QTest::mouseClick(Bubble(), Qt::LeftButton);
    EXPECT_FALSE(Bubble()->isVisible());
    EXPECT_DOUBLE_EQ(Bubble()->opacity(), 1.0);
}

TEST_F(QvToolTiperTest, ShortcutLabelShowsOnlyWithText) {
    QList<QLabel*> labels = Bubble()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("播放/暂停"));
    // The bubble is not on screen here, so isVisible() would be false for both labels; isHidden()
    // tells the label's own state.
    EXPECT_FALSE(labels[1]->isHidden());

    QvToolTiper bare(button, QvToolTip::Fading, QStringLiteral("量化"), QString());
    QList<QLabel*> bare_labels = bare.tool_tip()->findChildren<QLabel*>();
    EXPECT_TRUE(bare_labels[1]->isHidden());
    // The type is not passed on: every bubble is plain.
    EXPECT_EQ(bare.tool_tip()->type(), QvToolTip::Plain);
}

TEST_F(QvToolTiperTest, DisabledTiperIgnoresTheMouseAndDyingReleasesTheBubble) {
    tiper->SetEnabled(false);
    QTest::mouseMove(button, QPoint(10, 10));
    EXPECT_FALSE(Bubble()->isVisible());

    // Taken first, because Bubble() goes through the tiper and cannot be called once it is
    // deleted.
    QPointer<QvToolTip> bubble = Bubble();
    delete tiper;
    test::RunDeferredDeletes();
    EXPECT_TRUE(bubble.isNull());
}

}  // namespace
}  // namespace quorvel
