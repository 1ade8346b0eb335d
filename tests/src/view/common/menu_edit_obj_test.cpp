/*
 * Drives the tool strip through its cycle: it opens at a screen point for an object type, hovering
 * moves the current choice, and finishing closes it. Finishing either remembers the choice as that
 * type's last tool or runs a callback instead. The remembered tools outlast a closing, while the
 * current choice falls back to none.
 */
#include <gtest/gtest.h>

#include <QLayout>

#include "view/common/menu_edit_obj.h"

namespace quorvel {
namespace {

class MenuEditObjTest : public ::testing::Test {
protected:
    // Closes a strip that a test left open; on one already closed the call is refused and changes
    // nothing.
    ~MenuEditObjTest() override { strip.FinishChoice({}); }

    QList<QWidget*> Cells() const {
        QList<QWidget*> cells;
        for (int i = 0; i < strip.layout()->count(); ++i) {
            cells << strip.layout()->itemAt(i)->widget();
        }
        return cells;
    }
    QList<int> CellWidths() const {
        QList<int> widths;
        for (QWidget* cell : Cells()) {
            widths << cell->width();
        }
        return widths;
    }
    static bool Highlighted(const QWidget* cell) { return cell->styleSheet().contains("#FF3A3A"); }

    // The fraction .6 tells cutting off from rounding: the strip opens at x 385, which is 400 -
    // 15, where 401 would give 386.
    const QPointF p{400.6, 300.4};
    MenuEditObj strip;
};

TEST_F(MenuEditObjTest, StartsWithSelectForNotesAndThePenForCurves) {
    EXPECT_EQ(strip.LastTool(kNoteObject), kSelectTool);
    EXPECT_EQ(strip.LastTool(kPitchObject), kPenTool);
    EXPECT_EQ(strip.LastTool(kParamObject), kPenTool);
    EXPECT_EQ(strip.LastTool(kRapParamObject), kSelectTool);
    EXPECT_EQ(strip.CurrentChoice(), kNoTool);
    strip.SetLastTool(kRapParamObject, kFaderTool);
    strip.SetLastTool(kRapParamObject, kRapTool);
    EXPECT_EQ(strip.LastTool(kRapParamObject), kRapTool);
}

TEST_F(MenuEditObjTest, OpensWithTheFirstCellUnderTheCursor) {
    struct Case {
        int type;
        QList<int> widths;
        int first_tool;
    };
    // The last cell is 28 wide and those before it 30, yet the strip counts 28 for each: three
    // cells add up to 88 in a strip of 84.
    for (const Case& c : {Case{3, {30, 30, 28}, kPenTool}, Case{1, {30, 30, 30, 30, 28}, kSelectTool},
                          Case{2, {30, 30, 30, 30, 28}, kPenTool}, Case{0, {30, 30, 30, 28}, kSelectTool},
                          Case{4, {30, 28}, kEraserTool}}) {
        // The cursor lies about 15 pixels into the strip, inside the first cell, so that cell's
        // tool is the choice without any move.
        EXPECT_TRUE(strip.ShowAt(c.type, p)) << c.type;
        EXPECT_EQ(CellWidths(), c.widths) << c.type;
        EXPECT_EQ(strip.size(), QSize(28 * static_cast<int>(c.widths.size()), 28)) << c.type;
        EXPECT_EQ(strip.pos(), QPoint(385, 285)) << c.type;
        EXPECT_EQ(strip.CurrentChoice(), c.first_tool) << c.type;
        // Even a lambda that does nothing counts as a callback, so the strip closes for the next
        // case without remembering the tool.
        strip.FinishChoice([] {});
    }
}

TEST_F(MenuEditObjTest, ReleaseWithoutMovingPicksTheFirstToolUnderTheRapType) {
    // Types outside the known ones, above or below, are treated as the rap type with its two
    // cells.
    for (int odd_type : {7, -1}) {
        strip.ShowAt(odd_type, p);
        EXPECT_EQ(strip.ObjectType(), kRapParamObject);
        EXPECT_EQ(CellWidths(), QList<int>({30, 28}));
        EXPECT_TRUE(strip.FinishChoice({}));
        EXPECT_EQ(strip.LastTool(kRapParamObject), kEraserTool);
        EXPECT_EQ(strip.CurrentChoice(), kNoTool);
    }
}

TEST_F(MenuEditObjTest, LeavingTheStripKeepsTheToolLastHovered) {
    strip.ShowAt(kNoteObject, p);
    // Cells start at x 385: the third (eraser) spans 445..475.
    EXPECT_TRUE(strip.UpdateHover(QPointF(460, 300)));
    EXPECT_EQ(strip.CurrentChoice(), kEraserTool);
    // A point outside is still accepted while the strip is open: it clears the highlight but not
    // the choice.
    EXPECT_TRUE(strip.UpdateHover(QPointF(900, 900)));
    EXPECT_EQ(strip.CurrentChoice(), kEraserTool);
    for (QWidget* cell : Cells()) {
        EXPECT_FALSE(Highlighted(cell));
    }
    EXPECT_TRUE(strip.FinishChoice({}));
    EXPECT_EQ(strip.LastTool(kNoteObject), kEraserTool);
}

TEST_F(MenuEditObjTest, RememberedToolIsLitUntilTheFirstHover) {
    strip.SetLastTool(kPitchObject, kVibratoTool);
    strip.ShowAt(kPitchObject, p);
    // The rebuilt cells have had no hover yet, so the light falls on the remembered vibrato tool,
    // fourth of five.
    strip.Prepare(kPitchObject);
    strip.LoadToolIcons();
    strip.RebuildItems();
    QList<bool> lit;
    for (QWidget* cell : Cells()) {
        lit << Highlighted(cell);
    }
    EXPECT_EQ(lit, QList<bool>({false, false, false, true, false}));
    // UpdateHover takes screen coordinates, so the middle of the first cell is mapped from the
    // strip's own.
    strip.UpdateHover(strip.mapToGlobal(QPoint(15, 14)));
    lit.clear();
    for (QWidget* cell : Cells()) {
        lit << Highlighted(cell);
    }
    EXPECT_EQ(lit, QList<bool>({true, false, false, false, false}));
    EXPECT_TRUE(Cells()[0]->styleSheet().contains("border-top-left-radius"));
    EXPECT_TRUE(Cells()[4]->styleSheet().contains("border-top-right-radius"));
    EXPECT_TRUE(Cells()[4]->styleSheet().contains(":/img/menu/brush"));
}

TEST_F(MenuEditObjTest, CallbackReplacesRememberingAndAClosedStripRefusesEverything) {
    strip.ShowAt(kParamObject, p);
    bool called = false;
    EXPECT_TRUE(strip.FinishChoice([&] { called = true; }));
    EXPECT_TRUE(called);
    EXPECT_EQ(strip.LastTool(kParamObject), kPenTool);

    EXPECT_FALSE(strip.UpdateHover(p));
    // SetLastTool still works on a closed strip. The fader set here would be overwritten if the
    // refused finish remembered anything.
    strip.SetLastTool(kParamObject, kFaderTool);
    EXPECT_FALSE(strip.FinishChoice({}));
    EXPECT_EQ(strip.LastTool(kParamObject), kFaderTool);
    EXPECT_EQ(strip.CurrentChoice(), kNoTool);
}

}  // namespace
}  // namespace quorvel
