#include <QLabel>
#include <QSignalSpy>
#include <QWheelEvent>

#include "params_fixture.h"
#include "view/common/qv_menu.h"
#include "view/piano/params/left_widget.h"
#include "view/piano/params/params_area.h"
#include "view/piano/params/params_widget.h"
#include "view/piano/params/right_widget.h"
#include "view/piano/params/toolbar/params_tool_bar.h"
#include "ui_params_tool_bar.h"
#include "view/undo/command/params/curve_edit_command.h"

namespace quorvel::test {
namespace {

class PanelsTest : public ParamsTest {
protected:
    ParamsArea* params_area() const { return area->params_area(); }
    QWidget* Container(int index) const { return params_area()->Panels().at(index); }
    ParamsWidget* Panel(int index) const { return Container(index)->findChild<ParamsWidget*>(); }
    ParamsToolBar* Bar(int index) const { return Container(index)->findChild<ParamsToolBar*>(); }
    RightWidget* Canvas(int index) const { return Panel(index)->canvas(); }
    void Open() {
        controller()->OpenParamsArea(true);
        QCoreApplication::processEvents();
    }
    // A canvas point on a tick, at a fraction of the height from the bottom.
    QPoint OnCanvas(int tick, double height_fraction, int index = 0) const {
        RightWidget* canvas = Canvas(index);
        return QPoint(controller()->x_axis()->TickToViewX(tick),
                      static_cast<int>(std::lround(canvas->height() * (1 - height_fraction))));
    }
    void CanvasStroke(const QList<QPoint>& points, int index = 0) {
        RightWidget* canvas = Canvas(index);
        canvas->grab();  // a paint takes the selection range, as on screen
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, points.first());
        for (const QPoint& point : points.mid(1)) {
            QTest::mouseMove(canvas, point);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, points.last());
    }
    void ChooseEditType(int type, int index = 0) { Bar(index)->edit_action(type)->trigger(); }
};

TEST_F(PanelsTest, PanelsStackOnTheBottomEdgeAndResizeByTheirTopEdge) {
    ShowExact(2);
    Open();
    QWidget* first = Container(0);
    Bar(0)->form()->add_params_btn_->click();
    ASSERT_EQ(params_area()->panel_count(), 2);
    EXPECT_EQ(Container(1), first);  // the newer panel is on top
    EXPECT_EQ(params_area()->height(), 300);
    EXPECT_EQ(params_area()->geometry().bottom() + 1, area->height());
    EXPECT_EQ(params_area()->width(), area->width());

    QTest::mousePress(params_area(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    QTest::mouseMove(params_area(), QPoint(300, 400));
    QTest::mouseRelease(params_area(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 400));
    EXPECT_EQ(first->height(), 30);
    EXPECT_EQ(params_area()->height(), 180);
    EXPECT_EQ(params_area()->geometry().bottom() + 1, area->height());

    // Closing a panel shrinks the area by its height as it is now.
    Bar(1)->form()->params_close_->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(params_area()->panel_count(), 1);
    EXPECT_EQ(params_area()->height(), 150);
    EXPECT_EQ(controller()->panel_count(), 1);
}

TEST_F(PanelsTest, AddButtonShowsOnlyWhileFewerThanThreePanelsExist) {
    ShowExact(2);
    Open();
    Bar(0)->form()->add_params_btn_->click();
    EXPECT_FALSE(Bar(0)->form()->add_params_btn_->isHidden());
    Bar(0)->form()->add_params_btn_->click();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Bar(i)->form()->add_params_btn_->isHidden()) << i;
    }
    Bar(2)->form()->params_close_->click();
    QCoreApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Bar(i)->form()->add_params_btn_->isHidden()) << i;
    }
}

TEST_F(PanelsTest, WheelOverAPanelScrollsAndZoomsTheRoll) {
    ShowExact(20);
    controller()->x_axis()->set_scale_factor(1.0);
    Open();
    QSignalSpy zooms(controller()->x_axis(), &ScaledXAxis::OtherWidgetScaleXChanged);
    const int before = view()->horizontalScrollBar()->value();
    QWheelEvent horizontal(QPointF(300, 50), Panel(0)->mapToGlobal(QPointF(300, 50)), QPoint(), QPoint(-120, 0),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Panel(0), &horizontal);
    EXPECT_NE(view()->horizontalScrollBar()->value(), before);
    ASSERT_EQ(zooms.count(), 1);
    EXPECT_EQ(zooms.first().first().toDouble(), 0.0);
}

// Over a panel, as over the roll, the zoom keeps the tick under the pointer
// where it is: the canvas shares the roll's columns, the axis strip beside it not.
TEST_F(PanelsTest, WheelZoomOverAPanelKeepsTheTickUnderThePointer) {
    ShowExact(20);
    controller()->x_axis()->set_scale_factor(1.0);
    Open();
    const QPoint on_canvas(300, 50);
    const int tick = controller()->x_axis()->ViewXToTick(on_canvas.x());
    const QPointF at = Canvas(0)->mapTo(Panel(0), QPointF(on_canvas));
    QWheelEvent zoom(at, Panel(0)->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Panel(0), &zoom);
    ASSERT_GT(controller()->x_axis()->scale_factor(), 1.0);
    EXPECT_NEAR(controller()->x_axis()->TickToViewX(tick), on_canvas.x(), 2);
}

TEST_F(PanelsTest, BarsStartFromThePatternKind) {
    ShowExact(2);
    Open();
    Ui_ParamsToolBar* ui = Bar(0)->form();
    EXPECT_EQ(ui->edit_type_btn_->text(), QStringLiteral("力度"));
    EXPECT_EQ(ui->preview_type_btn_->text(), QStringLiteral("音量"));
    EXPECT_TRUE(ui->pen_btn_->isChecked());
    // The bar and its canvas agree from the start.
    EXPECT_EQ(Canvas(0)->preview_type(), 2);
    EXPECT_EQ(Canvas(0)->tool_type(), RightWidget::kPen);
    EXPECT_FALSE(Bar(0)->edit_menu()->actions().contains(Bar(0)->rap_edit_action()));

    // Exchanging equal types does nothing; exchanging twice restores the pair.
    ui->exchange_btn_->click();
    EXPECT_EQ(Canvas(0)->edit_type(), 2);
    EXPECT_EQ(Canvas(0)->preview_type(), 1);
    ui->exchange_btn_->click();
    EXPECT_EQ(ui->edit_type_btn_->text(), QStringLiteral("力度"));
    EXPECT_EQ(Canvas(0)->edit_type(), 1);
    EXPECT_EQ(Canvas(0)->preview_type(), 2);
    ChooseEditType(2);
    QSignalSpy edits(Bar(0), &ParamsToolBar::SignalEditType);
    ui->exchange_btn_->click();
    EXPECT_EQ(edits.count(), 0);
}

TEST_F(PanelsTest, RapPatternsEditThePitchTrendWithTheFader) {
    ShowExact(2, 480, SingPattern::kRapRhythm);
    Open();
    Ui_ParamsToolBar* ui = Bar(0)->form();
    EXPECT_EQ(ui->edit_type_btn_->text(), QStringLiteral("音高趋势"));
    EXPECT_TRUE(ui->fader_btn_->isChecked());
    EXPECT_FALSE(ui->pen_btn_->isEnabled());
    EXPECT_TRUE(Canvas(0)->rap_edit());
    EXPECT_EQ(Panel(0)->left_widget()->up_label()->text(), QStringLiteral("+10"));
    EXPECT_EQ(Panel(0)->left_widget()->down_label()->text(), QStringLiteral("-10"));

    // The pen cannot draw a trend: choosing the trend while the pen is the tool
    // switches to the fader.
    ChooseEditType(1);
    Bar(0)->OnPenButtonClicked();
    EXPECT_TRUE(ui->pen_btn_->isChecked());
    Bar(0)->rap_edit_action()->trigger();
    EXPECT_TRUE(ui->fader_btn_->isChecked());
    EXPECT_EQ(Canvas(0)->tool_type(), RightWidget::kFader);
}

class CanvasTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ShowExact(4, 200);
        Reveal(0, 60);
        view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->minimum());
        Open();
    }
    const QList<float>& Curve(int type) const { return *pattern->GetCurve(type); }
};

TEST_F(CanvasTest, VolumePenSpansTheHeightAndStopsAtTheRange) {
    ChooseEditType(2);
    const int tick = controller()->x_axis()->ViewXToTick(100);
    CanvasStroke({OnCanvas(tick, 0), OnCanvas(tick + 100, 1)});
    EXPECT_NEAR(Curve(2)[tick], 0.0f, 1e-4);
    EXPECT_NEAR(Curve(2)[tick + 50], 1.0f, 0.03);
    EXPECT_NEAR(Curve(2)[tick + 100], 2.0f, 1e-4);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("编辑曲线"));

    // Above the top the interpolated values leave the range: those ticks keep
    // what they held.
    const QList<float> before = Curve(2);
    CanvasStroke({OnCanvas(tick + 200, 0.5), OnCanvas(tick + 300, 1.5)});
    EXPECT_NEAR(Curve(2)[tick + 200], 1.0f, 0.02);
    EXPECT_NEAR(Curve(2)[tick + 225], 1.5f, 0.02);
    EXPECT_NEAR(Curve(2)[tick + 250], 2.0f, 0.02);
    EXPECT_EQ(Curve(2)[tick + 260], before[tick + 260]);
    EXPECT_EQ(Curve(2)[tick + 300], before[tick + 300]);
}

// A hand that goes back over itself writes beyond the line from press to release;
// undo takes all of it back, redo brings all of it.
TEST_F(CanvasTest, AStrokeThatTurnsBackUndoesWhole) {
    ChooseEditType(1);
    const QList<float> before = Curve(1);
    CanvasStroke({OnCanvas(300, 0.5), OnCanvas(500, 0.7), OnCanvas(100, 0.3), OnCanvas(350, 0.6)});
    const QList<float> drawn = Curve(1);
    EXPECT_NE(drawn[480], -1.0f);
    EXPECT_NE(drawn[120], -1.0f);
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(Curve(1), before);
    stack.redo();
    EXPECT_EQ(Curve(1), drawn);
}

// Right of the pattern's end there is no tick to draw on: a stroke there writes
// nothing and is no step, and one that runs out of the pattern stops at its
// last tick, so undo and redo give back exactly what was drawn.
TEST_F(CanvasTest, StrokesPastThePatternsEndWriteNothingThere) {
    ChooseEditType(1);
    const int end = pattern->real_dur();
    Reveal(end, 60);
    ASSERT_LT(controller()->x_axis()->TickToViewX(end + 80), Canvas(0)->width());
    const QList<float> before = Curve(1);
    CanvasStroke({OnCanvas(end + 20, 0.5), OnCanvas(end + 60, 0.7)});
    EXPECT_EQ(Curve(1), before);
    EXPECT_EQ(stack.count(), 0);

    CanvasStroke({OnCanvas(end - 40, 0.5), OnCanvas(end + 40, 0.7)});
    const QList<float> drawn = Curve(1);
    EXPECT_NE(drawn[end - 1], -1.0f);
    EXPECT_EQ(drawn[end], -1.0f);
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(Curve(1), before);
    stack.redo();
    EXPECT_EQ(Curve(1), drawn);
}

TEST_F(CanvasTest, FaderMovesTheSelectedNotesButNotTheGapBetweenThem) {
    ChooseEditType(1);
    CacheEnergy(400, 0.5f);
    Bar(0)->OnFaderButtonClicked();
    pattern->notes()[0]->set_flag(true);
    pattern->notes()[2]->set_flag(true);
    CanvasStroke({OnCanvas(100, 0.5), OnCanvas(100, 0.6)});
    ASSERT_TRUE(Canvas(0)->selection_range_valid());
    const float moved = Curve(1)[100];
    EXPECT_GT(moved, 0.55f);
    // Strictly inside the gap 200 .. 400 the values the canvas showed stay.
    EXPECT_FLOAT_EQ(Curve(1)[300], 0.5f);
    EXPECT_EQ(Curve(1)[200], moved);      // the gap's bounds move
    EXPECT_EQ(Curve(1)[450], moved);
    EXPECT_EQ(Curve(1)[600], -1.0f);      // after the selection
    EXPECT_EQ(stack.count(), 1);
}

// A right press during a stroke belongs to the stroke: no tool strip opens to
// swallow the left release, which ends the stroke as one step, and the
// pointer then draws nothing.
TEST_F(CanvasTest, ARightPressDuringAStrokeOpensNoToolStrip) {
    ChooseEditType(1);
    RightWidget* canvas = Canvas(0);
    canvas->grab();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, OnCanvas(100, 0.5));
    QTest::mouseMove(canvas, OnCanvas(200, 0.6));
    QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, OnCanvas(200, 0.6));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, OnCanvas(200, 0.6));
    const QList<float> drawn = Curve(1);
    EXPECT_NE(drawn[150], -1.0f);
    EXPECT_EQ(stack.count(), 1);
    QTest::mouseMove(canvas, OnCanvas(300, 0.7));
    QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, OnCanvas(300, 0.7));
    EXPECT_EQ(Curve(1), drawn);
    EXPECT_EQ(stack.count(), 1);
}

// A value pushed to the top and past it comes back only when the hand travels
// back as far, within that stroke: a new stroke moves it down at once.
TEST_F(CanvasTest, ANewFaderStrokeStartsFromTheValuesShown) {
    ChooseEditType(1);
    CacheEnergy(400, 0.5f);
    Bar(0)->OnFaderButtonClicked();
    CanvasStroke({OnCanvas(100, 0.5), OnCanvas(100, 1.2)});
    ASSERT_FLOAT_EQ(Curve(1)[100], 1.0f);
    CanvasStroke({OnCanvas(100, 0.5), OnCanvas(100, 0.4)});
    EXPECT_NEAR(Curve(1)[100], 0.9f, 0.02f);
    EXPECT_EQ(stack.count(), 2);
}

// The fader keeps what its press took, whatever the selection becomes under the
// stroke (Escape clears it, Ctrl+A selects every note): the same ticks move and
// the gap between the selected notes stays.
TEST_F(CanvasTest, TheFaderKeepsItsRangeWhenTheSelectionChangesUnderIt) {
    ChooseEditType(1);
    CacheEnergy(400, 0.5f);
    Bar(0)->OnFaderButtonClicked();
    RightWidget* canvas = Canvas(0);
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every note selected" : "selection cleared");
        *pattern->GetCurve(1) = QList<float>(Curve(1).size(), -1.0f);
        stack.clear();
        for (int i = 0; i < pattern->notes().size(); ++i) {
            pattern->notes()[i]->set_flag(i == 0 || i == 2);
        }
        canvas->grab();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, OnCanvas(100, 0.5));
        QTest::mouseMove(canvas, OnCanvas(100, 0.55));
        for (const std::shared_ptr<Note>& note : pattern->notes()) {
            note->set_flag(all);
        }
        canvas->grab();
        QTest::mouseMove(canvas, OnCanvas(100, 0.6));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, OnCanvas(100, 0.6));
        EXPECT_GT(Curve(1)[100], 0.55f);
        EXPECT_FLOAT_EQ(Curve(1)[300], 0.5f);
        EXPECT_EQ(Curve(1)[450], Curve(1)[100]);
        EXPECT_EQ(Curve(1)[700], -1.0f);
        EXPECT_EQ(stack.count(), 1);
    }
}

// What leaves the curves as they were is no step: a press alone with each tool
// (the fader's press fills the unset values it shows, and puts them back), the
// fader moved over no note, and any stroke with no edit type.
TEST_F(CanvasTest, WhatLeavesTheCurvesAsTheyWereIsNoStep) {
    ChooseEditType(1);
    CacheEnergy(400, 0.5f);
    struct Case {
        const char* name;
        void (ParamsToolBar::*tool)();
        QList<QPoint> points;
    };
    const Case cases[] = {
        {"pen press", &ParamsToolBar::OnPenButtonClicked, {OnCanvas(100, 0.8)}},
        {"eraser press", &ParamsToolBar::OnEraseButtonClicked, {OnCanvas(100, 0.8)}},
        {"fader press on a note", &ParamsToolBar::OnFaderButtonClicked, {OnCanvas(100, 0.5)}},
        {"fader over no note", &ParamsToolBar::OnFaderButtonClicked, {OnCanvas(1500, 0.5), OnCanvas(1500, 0.8)}},
    };
    const QList<float> power = Curve(1);
    for (const Case& c : cases) {
        (Bar(0)->*c.tool)();
        CanvasStroke(c.points);
        EXPECT_EQ(Curve(1), power) << c.name;
        EXPECT_EQ(stack.count(), 0) << c.name;
    }

    ChooseEditType(0);
    const QList<float> volume = Curve(2);
    Bar(0)->OnPenButtonClicked();
    CanvasStroke({OnCanvas(100, 0.2), OnCanvas(200, 0.8)});
    EXPECT_EQ(Curve(1), power);
    EXPECT_EQ(Curve(2), volume);
    EXPECT_EQ(stack.count(), 0);
}

class RapCanvasTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ShowExact(2, 400, SingPattern::kRapRhythm);
        for (const std::shared_ptr<Note>& note : pattern->notes()) {
            note->set_rap_base_pitch(60);
            note->predicted_left_pitch = 58.0f;
            note->predicted_right_pitch = 62.0f;
        }
        view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->minimum());
        Open();
    }
};

TEST_F(RapCanvasTest, DragStartsFromTheDefaultPairAndNeverReachesTheBounds) {
    const std::shared_ptr<Note> note = pattern->notes().first();
    const int middle = controller()->x_axis()->TickToViewX(200);
    const int h = Canvas(0)->height();
    // Up by a tenth of the height: the whole segment rises by 2 of its 20.
    CanvasStroke({QPoint(middle, h / 2), QPoint(middle, h / 2 - h / 10)});
    EXPECT_NEAR(note->left_pitch, 58.0f + 20.0f * (h / 10) / h, 1e-3);
    EXPECT_NEAR(note->right_pitch, 62.0f + 20.0f * (h / 10) / h, 1e-3);
    ASSERT_EQ(stack.count(), 1);
    // Undo gives the note back its unset pair, so it follows the next prediction
    // again; redo sets the dragged pair.
    stack.undo();
    EXPECT_EQ(note->left_pitch, -1.0f);
    EXPECT_EQ(note->right_pitch, -1.0f);
    stack.redo();
    EXPECT_NEAR(note->left_pitch, 58.0f + 20.0f * (h / 10) / h, 1e-3);
    stack.undo();
    // A drag far beyond the top, or one that comes back to where it began,
    // leaves the pair unset and is no step.
    CanvasStroke({QPoint(middle, h / 2), QPoint(middle, -3 * h)});
    CanvasStroke({QPoint(middle, h / 2), QPoint(middle, h / 2 - h / 10), QPoint(middle, h / 2)});
    EXPECT_EQ(note->left_pitch, -1.0f);
    EXPECT_EQ(note->right_pitch, -1.0f);
    EXPECT_EQ(stack.index(), 0);
}

// A press alone on a segment, and the eraser over no control to clear, change
// nothing and are no step; the eraser over a control clears it in one.
TEST_F(RapCanvasTest, WhatLeavesTheControlsAsTheyWereIsNoStep) {
    const std::shared_ptr<Note> note = pattern->notes().first();
    const int middle = controller()->x_axis()->TickToViewX(200);
    const int h = Canvas(0)->height();
    CanvasStroke({QPoint(middle, h / 2)});
    EXPECT_EQ(note->left_pitch, -1.0f);
    EXPECT_EQ(stack.count(), 0);

    Bar(0)->OnEraseButtonClicked();
    const int from = controller()->x_axis()->TickToViewX(1000);
    CanvasStroke({QPoint(from, 20), QPoint(from + 50, 20)});
    CanvasStroke({QPoint(middle, 20), QPoint(middle + 50, 20)});
    EXPECT_EQ(stack.count(), 0);
    note->left_pitch = 59.0f;
    note->right_pitch = 61.0f;
    CanvasStroke({QPoint(middle, 20), QPoint(middle + 50, 20)});
    EXPECT_EQ(note->left_pitch, -1.0f);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.command(0)->childCount(), 1);
}

}  // namespace
}  // namespace quorvel::test
