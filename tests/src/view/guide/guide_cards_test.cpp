/*
 * Checks the guide cards one by one, without the overlays that normally open them. Cards are
 * painted into images, in which dark, red or white pixels show whether a label, button or pointer
 * was drawn, and presses at exact card coordinates show which signal an area sends. Painting and
 * reacting are tested apart, because some cards leave out a button while its area stays active.
 * The coordinates are the cards' own, with the probes placed on both sides of an edge.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "guide_test_support.h"
#include "ui_function_update_dialog.h"
#include "view/guide/function_guide_dialog.h"
#include "view/guide/function_tip_dialog.h"
#include "view/guide/function_update_dialog.h"
#include "view/guide/guide_card.h"
#include "view/guide/guide_dialog.h"
#include "view/guide/mark_guide_dialog.h"
#include "view/guide/note_guide_dialog.h"
#include "view/guide/rap_guide_dialog.h"

namespace quorvel {
namespace {

using test::DarkPixels;
using test::Painted;
using test::Press;
using test::RedPixels;

// Covers x 160 … 219 and y 145 … 164, well within the skip area of x 150 … 229 and y 140 … 169, so
// dark pixels found here belong to the label and not to something beside the button.
const QRect kSkipInside(160, 145, 60, 20);

// Skipping reports the step the card is on, while going on reports the step after it: at step 4
// the signals carry 4 and 5.
TEST(GuideDialogTest, ButtonAreasTouchAtTheirEdgeAndCarryTheStep) {
    GuideDialog card(QStringLiteral("t"), QStringLiteral("b"), 3, nullptr);
    card.set_step(4);
    QSignalSpy closes(&card, &GuideDialog::CloseGuide);
    QSignalSpy nexts(&card, &GuideDialog::NextGuide);
    struct Case {
        QPoint point;
        int close;  // the step CloseGuide carries, or -1 for none
        // The step NextGuide carries, or -1 when the press must not send it.
        int next;
    };
    // x 229 and 230 are neighbours across the shared edge, so no press between the buttons is lost
    // or counted twice. The other four points lie one pixel outside the areas: above, below, left
    // and right.
    for (const Case& c : {Case{{229, 150}, 4, -1}, Case{{230, 150}, -1, 5}, Case{{229, 139}, -1, -1},
                          Case{{229, 170}, -1, -1}, Case{{149, 150}, -1, -1}, Case{{310, 150}, -1, -1}}) {
        // One card serves all the cases, so the signals of the press before have to be dropped.
        closes.clear();
        nexts.clear();
        Press(&card, c.point);
        EXPECT_EQ(closes.size(), c.close < 0 ? 0 : 1) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(nexts.size(), c.next < 0 ? 0 : 1) << c.point.x() << "," << c.point.y();
        // A failed size check does not end the test, so the list is tested again before first()
        // reads it.
        if (c.close >= 0 && !closes.isEmpty()) {
            EXPECT_EQ(closes.first().first().toInt(), c.close);
        }
        if (c.next >= 0 && !nexts.isEmpty()) {
            EXPECT_EQ(nexts.first().first().toInt(), c.next);
        }
    }
}

// The skip label disappears from step 5 on, but a press at its place still sends CloseGuide with
// the card's step. An overlay that does not want this must ignore the signal itself.
TEST(GuideDialogTest, TheLastTwoStepsPaintNoSkipButYetReactThere) {
    for (int step : {4, 5, 6}) {
        GuideDialog card(QStringLiteral("标题\n第二行"), QStringLiteral("正文"), 3, nullptr);
        card.set_step(step);
        const QImage image = Painted(&card);
        EXPECT_EQ(DarkPixels(image, kSkipInside) > 0, step == 4) << step;
        // More than 1000 red pixels means a filled button; the strokes of a caption alone would be
        // a weaker sign.
        EXPECT_GT(RedPixels(image, guide_card::NextArea()), 1000) << step;
        QSignalSpy closes(&card, &GuideDialog::CloseGuide);
        Press(&card, QPoint(200, 150));
        ASSERT_EQ(closes.size(), 1) << step;
        EXPECT_EQ(closes.first().first().toInt(), step);
    }
}

// Directions 0, 1, 2 and 3 put the pointer on the right, bottom, left and top edge.
TEST(GuideDialogTest, ThePointerStandsOnTheEdgeItsDirectionNames) {
    struct Case {
        int direction;
        QPoint probe;
    };
    // Each pointer's middle, just inside its tip.
    const QList<QPoint> tips{{346, 76}, {126, 196}, {4, 76}, {126, 3}};
    for (const Case& c : {Case{0, tips[0]}, Case{1, tips[1]}, Case{2, tips[2]}, Case{3, tips[3]}}) {
        GuideDialog card(QString(), QString(), c.direction, nullptr);
        const QImage image = Painted(&card);
        // Every card is probed at all four tips, so a pointer drawn on a second edge fails as well
        // as a missing one.
        for (int i = 0; i < tips.size(); ++i) {
            const QColor colour = image.pixelColor(tips[i]);
            EXPECT_EQ(colour == QColor(Qt::white), tips[i] == c.probe) << c.direction << " at tip " << i;
        }
    }
    // Values outside 0 … 3 draw no pointer at all: the four tip pixels stay fully transparent.
    for (int direction : {4, -1}) {
        GuideDialog card(QString(), QString(), direction, nullptr);
        const QImage image = Painted(&card);
        for (const QPoint& tip : tips) {
            EXPECT_EQ(image.pixelColor(tip).alpha(), 0) << direction;
        }
    }
}

TEST(RapGuideDialogTest, LastPageMovesItsPointerAndOffersOnlyTheStart) {
    RapGuideDialog last(QStringLiteral("t"), QStringLiteral("b"), 3, nullptr, 5, 300);
    EXPECT_EQ(last.PageCounter(), QStringLiteral("5 / 5"));
    QImage image = Painted(&last);
    // The last argument moves the pointer: given 300, its white is found at x 310 and the usual
    // place at x 126 is transparent. Given -1, as for the first page below, the pointer stays at
    // 126.
    EXPECT_EQ(image.pixelColor(310, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(126, 3).alpha(), 0);
    EXPECT_EQ(DarkPixels(image, kSkipInside), 0);
    EXPECT_GT(RedPixels(image, QRect(30, 148, 40, 14)), 0);  // the counter

    RapGuideDialog first(QStringLiteral("t"), QStringLiteral("b"), 3, nullptr, 1, -1);
    EXPECT_EQ(first.PageCounter(), QStringLiteral("1 / 5"));
    image = Painted(&first);
    EXPECT_EQ(image.pixelColor(126, 3), QColor(Qt::white));
    EXPECT_GT(DarkPixels(image, kSkipInside), 0);
    QSignalSpy nexts(&first, &RapGuideDialog::NextGuide);
    QSignalSpy closes(&first, &RapGuideDialog::CloseGuide);
    // Both presses go to the same card, which still reacts after the first. Next carries page 1 +
    // 1 = 2 and close carries page 1.
    Press(&first, QPoint(230, 150));
    Press(&first, QPoint(229, 150));
    ASSERT_EQ(nexts.size(), 1);
    EXPECT_EQ(nexts.first().first().toInt(), 2);
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(closes.first().first().toInt(), 1);
}

// The one-button form changes the painting and not the reaction: x 229 still sends the close
// signal. The press at x 100 lies outside both areas and must leave the counts at 1.
TEST(MarkGuideDialogTest, OneButtonFormShowsOnlyItsButtonAndBothAreasStillReact) {
    for (bool one_button : {false, true}) {
        MarkGuideDialog card(nullptr, one_button);
        card.set_title(QStringLiteral("添加标记"));
        const QImage image = Painted(&card);
        EXPECT_EQ(DarkPixels(image, kSkipInside) > 0, !one_button);
        EXPECT_EQ(image.pixelColor(126, 3), QColor(Qt::white));
        QSignalSpy closes(&card, &MarkGuideDialog::SlCloseGuide);
        QSignalSpy nexts(&card, &MarkGuideDialog::SlNextGuide);
        Press(&card, QPoint(229, 150));
        Press(&card, QPoint(230, 150));
        Press(&card, QPoint(100, 150));
        EXPECT_EQ(closes.size(), 1);
        EXPECT_EQ(nexts.size(), 1);
    }
}

TEST(NoteGuideDialogTest, OnlyTheExitAreaAcceptsAndOnlyTheFirstPageHints) {
    NoteGuideDialog card(0, nullptr);
    EXPECT_EQ(card.size(), QSize(320, 460));
    QSignalSpy accepted(&card, &QDialog::accepted);
    card.show();
    // These points lie left of, below and above the exit area; accepting on one of them would end
    // the teaching by accident.
    for (const QPoint& point : {QPoint(219, 420), QPoint(250, 440), QPoint(250, 399)}) {
        Press(&card, point);
    }
    EXPECT_EQ(accepted.size(), 0);
    EXPECT_TRUE(card.isVisible());
    Press(&card, QPoint(250, 420));
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_FALSE(card.isVisible());

    // The band that holds the red hint on page 0. On page 1 the same band must have no red pixel.
    const QRect hint(20, 380, 280, 28);
    EXPECT_GT(RedPixels(Painted(&card), hint), 0);
    NoteGuideDialog lyric(1, nullptr);
    const QImage image = Painted(&lyric);
    EXPECT_EQ(RedPixels(image, hint), 0);
    // Its pictures are drawn: the illustration is not left white.
    EXPECT_NE(image.pixelColor(150, 90), QColor(Qt::white));
}

TEST(FunctionCardsTest, NewUiCardSplitsItsButtonsAt229And230) {
    FunctionGuideDialog card(nullptr);
    QSignalSpy closes(&card, &FunctionGuideDialog::SlCloseGuide);
    QSignalSpy nexts(&card, &FunctionGuideDialog::SlNextGuide);
    Press(&card, QPoint(229, 150));
    EXPECT_EQ(closes.size(), 1);
    EXPECT_EQ(nexts.size(), 0);
    Press(&card, QPoint(230, 150));
    EXPECT_EQ(nexts.size(), 1);
    // One pixel above the buttons, so the sum of both counts stays at 2.
    Press(&card, QPoint(229, 139));
    EXPECT_EQ(closes.size() + nexts.size(), 2);

    FunctionFigureGuideDialog figure(nullptr);
    QSignalSpy figure_closes(&figure, &FunctionFigureGuideDialog::SlCloseGuide);
    // The picture card's close area starts at x 210, one pixel to the right of this press.
    Press(&figure, QPoint(209, 320));
    EXPECT_EQ(figure_closes.size(), 0);
    Press(&figure, QPoint(210, 320));
    EXPECT_EQ(figure_closes.size(), 1);
    EXPECT_NE(Painted(&figure).pixelColor(150, 85), QColor(Qt::white));
}

TEST(FunctionCardsTest, TipPointsFromItsStepAndCountsToFour) {
    for (int step : {1, 2, 3, 4}) {
        FunctionTipDialog tip(QStringLiteral("t"), QStringLiteral("x"), step, nullptr);
        EXPECT_EQ(tip.StepCounter(), QStringLiteral("%1/4").arg(step));
        const QImage image = Painted(&tip);
        // The triangle's middle: x + 10 just below its tip.
        const QColor yellow(0xF8, 0xD8, 0x2E);
        // The triangle's middle is at x 20 on step 4 and at x 40 on the others, so whoever places
        // a tip has to shift it by a different amount for step 4.
        EXPECT_EQ(image.pixelColor(20, 15) == yellow, step == 4) << step;
        EXPECT_EQ(image.pixelColor(40, 15) == yellow, step != 4) << step;
        QSignalSpy closes(&tip, &FunctionTipDialog::CloseTip);
        // The two presses are a pixel apart in x and just one of them may close the tip.
        Press(&tip, QPoint(139, 130));
        Press(&tip, QPoint(140, 120));
        EXPECT_EQ(closes.size(), 1);
    }
}

// No button accepts, not even try_btn, so code that opens the notice has to carry on from
// rejected.
TEST(FunctionCardsTest, UpdateNoticeNamesTheShortcutAndEveryButtonRejects) {
    for (const char* name : {"close_btn", "cancel_btn", "try_btn"}) {
        // A new notice for each button, since rejecting hides the dialog.
        FunctionUpdateDialog notice(nullptr);
        EXPECT_TRUE(notice.form()->content_label->text().contains(QStringLiteral("Ctrl+K")));
        QSignalSpy rejected(&notice, &QDialog::rejected);
        QSignalSpy accepted(&notice, &QDialog::accepted);
        notice.show();
        // The names must match the object names in the form, otherwise findChild gives null.
        QTest::mouseClick(notice.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
        EXPECT_EQ(rejected.size(), 1) << name;
        EXPECT_EQ(accepted.size(), 0) << name;
    }
}

}  // namespace
}  // namespace quorvel
