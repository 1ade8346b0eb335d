/*
 * Follows messages through the toast: text is cleaned, shown at once or queued, timed by its
 * length, faded out and replaced by the next in the queue. The tests read the toast through named
 * child widgets and its display timer. Most use the fixture's toast, but cases that need an idle
 * one build their own, since a message arriving while another shows would only be queued. Several
 * tests wait in real time for the timer and the fade.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "../../core/support/core_test_support.h"
#include "common_widgets_test_support.h"
#include "view/common/qv_toast.h"

namespace quorvel {
namespace {

// The timer exists from construction and is looked up once, while the label and button are
// searched for on each call because they appear only with the first message.
class QvToastTest : public ::testing::Test {
protected:
    // The form exists from the first message on.
    QString Shown() const { return Text()->text(); }
    // Null until a message that is not empty has been shown, so Shown() must not be called before
    // that.
    QLabel* Text() const { return toast.findChild<QLabel*>("content_text"); }
    QPushButton* CloseButton() const { return toast.findChild<QPushButton*>("close_bt"); }
    // Gives -1 for a stopped timer, which no real interval can equal.
    int TimerMs() const { return timer->isActive() ? timer->interval() : -1; }
    static QImage IconImage(const char* path) { return QIcon(path).pixmap(QSize(20, 20)).toImage(); }

    QvToast toast;
    QTimer* timer = toast.findChild<QTimer*>("display_timer");
};

TEST_F(QvToastTest, DisplayTimeFollowsTheCleanedTextLength) {
    struct Case {
        QString text;
        int ms;
    };
    // Nine characters stay 1500 ms, ten already 2250 ms and twenty 3000 ms.
    for (const Case& c : {Case{QString(9, 'a'), 1500}, Case{QString(10, 'a'), 2250}, Case{QString(20, 'a'), 3000},
                          Case{QStringLiteral("grpc连接失败"), 1500}}) {
        QvToast fresh;
        fresh.Show(3, c.text);
        auto* shown = fresh.findChild<QLabel*>("content_text");
        auto* display = fresh.findChild<QTimer*>("display_timer");
        EXPECT_TRUE(display->isActive()) << c.text.toStdString();
        EXPECT_EQ(display->interval(), c.ms) << c.text.toStdString();
        EXPECT_FALSE(shown->text().contains("grpc"));
        EXPECT_TRUE(fresh.isVisible());
    }
    toast.Show(3, QStringLiteral("grpc连接失败"));
    EXPECT_EQ(Shown(), QStringLiteral("连接失败"));
    // Only the lower-case word goes; the blank after it stays.
    QvToast other;
    other.Show(1, QStringLiteral("grpc call GRPC"));
    EXPECT_EQ(other.findChild<QLabel*>("content_text")->text(), QStringLiteral(" call GRPC"));
}

// Levels 0 and 2 share one icon, and an unknown level such as 7 shows the message with no icon.
TEST_F(QvToastTest, LevelsPickTheirIcons) {
    struct Case {
        int level;
        const char* icon_path;
    };
    for (const Case& c : {Case{0, ":/img/tips/right"}, Case{1, ":/img/tips/info"}, Case{2, ":/img/tips/right"},
                          Case{3, ":/img/tips/error"}, Case{7, nullptr}}) {
        QvToast fresh;
        fresh.Show(c.level, "x");
        const QPixmap shown = fresh.findChild<QLabel*>("tips_img")->pixmap();
        if (c.icon_path == nullptr) {
            EXPECT_TRUE(shown.isNull()) << c.level;
        } else {
            ASSERT_FALSE(shown.isNull()) << c.level;
            // Compares pixels, since two pixmaps loaded separately are different objects even when
            // they look the same.
            EXPECT_EQ(shown.toImage(), IconImage(c.icon_path)) << c.level;
        }
        // The icon keeps its place even when empty.
        EXPECT_EQ(fresh.findChild<QLabel*>("tips_img")->size(), QSize(20, 20));
    }
}

// A repeat is judged by text alone, whatever its level: the second A matches the one on screen and
// the second B the one waiting, so only B and C are queued.
TEST_F(QvToastTest, QueueDropsRepeatsAndTheCloseButtonShowsTheNextAtOnce) {
    toast.Show(0, "A");
    toast.Show(1, "A");
    EXPECT_EQ(toast.QueuedCount(), 0);
    toast.Show(0, "B");
    toast.Show(3, "B");
    toast.Show(1, "C");
    EXPECT_EQ(toast.QueuedCount(), 2);
    EXPECT_EQ(Shown(), "A");

    // Closing takes B from the queue without waiting for the timer, leaving C, and starts a new
    // display time for B's single character.
    QTest::mouseClick(CloseButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(), "B");
    EXPECT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.QueuedCount(), 1);
    EXPECT_EQ(TimerMs(), 1500);
}

// Closing while the bubble fades out: the fade must not hide the next message later.
TEST_F(QvToastTest, CloseDuringTheFadeOutKeepsTheNextMessageOnScreen) {
    toast.Show(0, "A");
    toast.Show(0, "B");
    // The timer stops when the display time ends and the fade begins, so A is still the text on
    // screen at this point.
    ASSERT_TRUE(test::WaitUntil([&] { return !timer->isActive(); }, 3000));
    ASSERT_EQ(Shown(), "A");
    QTest::mouseClick(CloseButton(), Qt::LeftButton);
    EXPECT_EQ(Shown(), "B");
    // Waits past the full fade, so a fade left running from A would have hidden B by now.
    QTest::qWait(QvToast::kFadeMs + 150);
    EXPECT_TRUE(toast.isVisible());
    EXPECT_TRUE(toast.IsShowing());
    EXPECT_EQ(Shown(), "B");
}

TEST_F(QvToastTest, EachMessageFadesOutAfterItsTimeAndTheNextFollows) {
    toast.Show(0, "A");
    toast.Show(0, "B");
    ASSERT_TRUE(test::WaitUntil([&] { return Shown() == "B"; }, 4000));
    EXPECT_TRUE(toast.IsShowing());
    ASSERT_TRUE(test::WaitUntil([&] { return !toast.IsShowing(); }, 4000));
    EXPECT_FALSE(toast.isVisible());
    // The label keeps the last text after the toast hides, so visibility and IsShowing() tell
    // whether a message is up, not the text.
    EXPECT_EQ(Shown(), "B");
    // Once B is gone it may be shown again.
    toast.Show(0, "B");
    // Repeats are dropped only against the message showing or waiting; a finished one no longer
    // counts.
    EXPECT_TRUE(toast.IsShowing());
}

// Null and empty strings are both ignored and take no place in the queue, so the next real message
// appears at once.
TEST_F(QvToastTest, EmptyTextLeavesTheToastIdle) {
    toast.Show(0, QString());
    toast.Show(0, "");
    // Nothing shown, nothing built: start-up makes the toast and seldom needs it.
    EXPECT_EQ(Text(), nullptr);
    EXPECT_FALSE(toast.IsShowing());
    EXPECT_FALSE(toast.isVisible());
    EXPECT_EQ(TimerMs(), -1);
    toast.Show(1, "next");
    EXPECT_EQ(Shown(), "next");
    EXPECT_TRUE(toast.isVisible());
}

TEST_F(QvToastTest, SizesTheLabelFromTheMeasuringFont) {
    // Must match the font the toast measures with, or the expected widths below would differ.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(14);
    const QFontMetrics metrics(font);
    const QString short_text = QStringLiteral("工程已保存");
    toast.Show(0, short_text);
    // The measured text width plus 5 px, as long as that stays under the cap of 480.
    EXPECT_EQ(Text()->width(), metrics.boundingRect(short_text).width() + 5);
    EXPECT_EQ(toast.size(), toast.findChild<QWidget*>("frame")->size());

    QvToast wide;
    const QString long_text(200, QChar(0x6587));
    // Makes sure the text really exceeds the cap with the fonts at hand; otherwise the last check
    // would prove nothing.
    ASSERT_GT(metrics.boundingRect(long_text).width(), 480);
    wide.Show(0, long_text);
    EXPECT_EQ(wide.findChild<QLabel*>("content_text")->width(), 480);
}

TEST_F(QvToastTest, PlacedAtTheLowerCentreOfTheMainWindow) {
    {
        // The inner scope ends this main window's life, so the toast built after it finds none and
        // goes to the origin.
        test::ScopedMainWindow main(QRect(100, 50, 1280, 720));
        main.window()->show();
        // The toast's centre sits halfway across and three quarters down the window: 100 + 640 -
        // 200 / 2 = 640 and 50 + 540 - 40 / 2 = 570.
        EXPECT_EQ(Singleton<ScreenUtil>::Instance()->LowerCenterPos(200, 40), QPoint(640, 570));
        toast.Show(0, "saved");
        EXPECT_EQ(toast.pos(), QPoint(100 + 640 - toast.width() / 2, 50 + 540 - toast.height() / 2));
        // Kept above that window by the window manager (the road checks the stacking).
        ASSERT_NE(toast.windowHandle(), nullptr);
        // A transient parent is a native window, so the main window had to be shown before the
        // toast to have a handle.
        EXPECT_EQ(toast.windowHandle()->transientParent(),
                  Singleton<ScreenUtil>::Instance()->ReferenceWindow()->windowHandle());
    }
    QvToast alone;
    alone.Show(0, "saved");
    EXPECT_EQ(alone.pos(), QPoint(0, 0));
}

TEST_F(QvToastTest, ReleaseStopsEverythingAndCloses) {
    toast.Show(0, "A");
    ASSERT_TRUE(toast.isVisible());
    // Called in the middle of the display time, so the running timer has to be stopped as well as
    // the window closed.
    toast.Release();
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(toast.isVisible());
}

}  // namespace
}  // namespace quorvel
