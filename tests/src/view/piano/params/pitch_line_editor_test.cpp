#include <QGraphicsSceneMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>

#include <functional>

#include "models/service/piano_module_service.h"
#include "params_fixture.h"
#include "ui_piano_tool_bar.h"
#include "view/piano/params/anchor_layer.h"
#include "view/piano/params/brush_layer.h"
#include "view/piano/params/vibrato_layer.h"
#include "view/undo/command/params/curve_edit_command.h"
#include "works/bean/vibrato.h"

namespace quorvel::test {
namespace {

constexpr float kTolerance = 1e-4f;

QList<float> Slice(const std::shared_ptr<SingPattern>& p, int from, int count) {
    return p->GetCurve(0)->mid(from, count);
}

class PitchPenTest : public ParamsTest {
protected:
    // Pitch mode with the pen, the tool bar's switch showing it.
    void PenInPitchMode(QPushButton* pitch_button) {
        const QSignalBlocker blocker(pitch_button);
        pitch_button->setChecked(true);
        PitchMode(kPenTool);
    }
};

TEST_F(PitchPenTest, OneMoveWritesAStraightLineAndOneCommand) {
    ShowExact(2);
    PitchMode(kPenTool);
    Reveal(105, 61);
    Stroke(AtValue(100, 60.5), AtValue(110, 62.5));
    const QList<float> line = Slice(pattern, 100, 11);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_NEAR(line[k], 60.5f + 0.2f * k, kTolerance) << k;
    }
    EXPECT_EQ(pattern->GetCurve(0)->at(99), -1.0f);
    EXPECT_EQ(pattern->GetCurve(0)->at(111), -1.0f);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_NE(dynamic_cast<const CurveEditCommand*>(stack.command(0)), nullptr);
    EXPECT_EQ(stack.text(0), QStringLiteral("编辑曲线"));
    // The stroke asked for parameters, which blocks editing until answered.
    EXPECT_TRUE(Transport()->IsEditingBlocked());
    Respond(1);
    stack.undo();
    EXPECT_EQ(Slice(pattern, 99, 13), QList<float>(13, -1.0f));
    stack.redo();
    EXPECT_NEAR(pattern->GetCurve(0)->at(110), 62.5f, kTolerance);
}

TEST_F(PitchPenTest, StrokesThatStayOrLeaveThePattern) {
    ShowPattern(1, 480, 1000);
    controller()->x_axis()->set_scale_factor(10.0);
    controller()->y_axis()->set_scale_factor(kRowPx / PianoScaleYAxis::kBase);
    PitchMode(kPenTool);
    Reveal(1100, 60);
    // A press and release with no move between writes nothing and is no step.
    Press(AtValue(1100, 60.5));
    Release(AtValue(1100, 60.5));
    EXPECT_EQ(pattern->GetCurve(0)->at(100), -1.0f);
    EXPECT_EQ(stack.count(), 0);
    // A press and release in one column: a one-value command.
    Stroke(AtValue(1100, 60.5), AtValue(1100, 60.5));
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(pattern->GetCurve(0)->at(100), -1.0f);
    stack.redo();
    EXPECT_NEAR(pattern->GetCurve(0)->at(100), 60.5f, kTolerance);
    EXPECT_EQ(pattern->GetCurve(0)->at(101), -1.0f);
    Respond(1);

    // Left of the pattern nothing is written and the line goes on from the last
    // point inside; a press left of it is not the editor's at all.
    const QList<float> before = *pattern->GetCurve(0);
    Press(AtValue(1010, 61.5));
    MoveTo(AtValue(990, 62.5));
    EXPECT_EQ(*pattern->GetCurve(0), before);
    MoveTo(AtValue(1012, 61.5));
    Release(AtValue(1012, 61.5));
    EXPECT_NEAR(pattern->GetCurve(0)->at(10), 61.5f, kTolerance);
    EXPECT_NEAR(pattern->GetCurve(0)->at(12), 61.5f, kTolerance);
    EXPECT_EQ(pattern->GetCurve(0)->at(9), -1.0f);
}

// A hand that goes back over itself: the undo step holds every tick it wrote.
TEST_F(PitchPenTest, AStrokeThatTurnsBackUndoesWhole) {
    ShowExact(2);
    PitchMode(kPenTool);
    Reveal(105, 61);
    const QList<float> before = *pattern->GetCurve(0);
    Press(AtValue(100, 60.5));
    MoveTo(AtValue(150, 61.5));
    MoveTo(AtValue(60, 62.5));
    MoveTo(AtValue(110, 61));
    Release(AtValue(110, 61));
    const QList<float> drawn = *pattern->GetCurve(0);
    EXPECT_NE(drawn[145], -1.0f);
    EXPECT_NE(drawn[65], -1.0f);
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(*pattern->GetCurve(0), before);
    stack.redo();
    EXPECT_EQ(*pattern->GetCurve(0), drawn);
}

// Keys and buttons act while the hand draws: a tool key, the pitch-mode key or
// a right press leaves the stroke under way to end as one step at the release,
// and once the button is up the pointer draws nothing.
TEST_F(PitchPenTest, AStrokeEndsAsOneStepWhateverChangesUnderIt) {
    ShowExact(2);
    QPushButton* pitch_button = area->tool_bar()->form()->pitch_btn_;
    struct Case {
        const char* name;
        std::function<void()> during;
    };
    const Case cases[] = {
        {"anchor key", [this] { QTest::keyClick(window.get(), Qt::Key_F5); }},
        {"pitch-mode key", [this] { QTest::keyClick(window.get(), Qt::Key_Q); }},
        {"right press on a note", [this] { Press(AtValue(130, 60.5), Qt::RightButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stack.clear();
        *pattern->GetCurve(0) = QList<float>(pattern->GetCurve(0)->size(), -1.0f);
        PenInPitchMode(pitch_button);
        Reveal(120, 61);
        Press(AtValue(100, 60.5));
        MoveTo(AtValue(120, 61.5));
        c.during();
        MoveTo(AtValue(140, 62.5));
        Release(AtValue(140, 62.5));
        Release(AtValue(140, 62.5), Qt::RightButton);
        Respond(1);
        const QList<float> drawn = *pattern->GetCurve(0);
        EXPECT_NE(drawn[110], -1.0f);
        EXPECT_EQ(stack.count(), 1);
        // Back in pitch mode with the pen, the pointer alone writes nothing.
        PenInPitchMode(pitch_button);
        MoveTo(AtValue(200, 63.5));
        EXPECT_EQ(*pattern->GetCurve(0), drawn);
        if (stack.count() == 1) {
            stack.undo();
            EXPECT_EQ(*pattern->GetCurve(0), QList<float>(drawn.size(), -1.0f));
        }
    }
}

// A stroke that runs out of the pattern stops at its last tick: nothing lies
// past the end, so redo brings back exactly what was drawn.
TEST_F(PitchPenTest, AStrokeOutOfThePatternsEndStopsAtItsLastTick) {
    ShowExact(2);
    PitchMode(kPenTool);
    const int end = pattern->real_dur();
    Reveal(end, 61);
    Stroke(AtValue(end - 30, 60.5), AtValue(end + 30, 61.5));
    const QList<float> drawn = *pattern->GetCurve(0);
    EXPECT_NE(drawn[end - 1], -1.0f);
    EXPECT_EQ(drawn[end], -1.0f);
    ASSERT_EQ(stack.count(), 1);
    Respond(1);
    stack.undo();
    stack.redo();
    EXPECT_EQ(*pattern->GetCurve(0), drawn);
}

// The pitch curve holds 0 .. 127: a hand dragged past the top key writes
// nothing for the ticks whose line lies above it, which keep their values.
TEST_F(PitchPenTest, PenValuesBeyondThePitchRangeAreNotWritten) {
    ShowExact(2);
    PitchMode(kPenTool);
    Reveal(120, 126);
    Stroke(AtValue(100, 125.5), AtValue(140, 133.5));
    const QList<float>& pitch = *pattern->GetCurve(0);
    EXPECT_NEAR(pitch[100], 125.5f, kTolerance);
    EXPECT_NEAR(pitch[107], 126.9f, 1e-3);
    EXPECT_EQ(Slice(pattern, 108, 33), QList<float>(33, -1.0f));
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(PitchPenTest, EraserUnsetsTheStroke) {
    ShowExact(1);
    for (int i = 0; i < 200; ++i) {
        (*pattern->GetCurve(0))[i] = 60.0f;
    }
    PitchMode(kEraserTool);
    Reveal(100, 60);
    Stroke(AtValue(120, 60.5), AtValue(80, 61.5));
    EXPECT_EQ(pattern->GetCurve(0)->at(79), 60.0f);
    EXPECT_EQ(Slice(pattern, 80, 41), QList<float>(41, -1.0f));
    EXPECT_EQ(pattern->GetCurve(0)->at(121), 60.0f);
}

class PitchLinesTest : public ParamsTest {};

TEST_F(PitchLinesTest, PredictedOnlyDrawsGreyAndNarrowRectanglesNothing) {
    ShowExact(2);
    controller()->SetPitchMode(true);
    // 220 Hz (57.5) over the first two seconds, unvoiced in the middle.
    CachePitch(400, [](int frame) { return frame > 150 && frame < 200 ? 0.0f : 220.0f; });
    ASSERT_NEAR(work->CachedCurveValue(pattern->id, 0, 100), 57.5f, 1e-3);
    // Half a pixel off, so the 1-px line covers one whole image row.
    const double y = (128 - 57.5) * kRowPx - 0.5;
    const QRectF band(0, y - 20, 1900, 40);
    const QImage image = Foreground(band);
    EXPECT_GT(CountPixels(image, IsGrey), 900);
    EXPECT_EQ(CountPixels(image, IsWhite), 0);
    // The unvoiced stretch (ticks 720 .. 960) leaves a gap in the line.
    EXPECT_EQ(CountPixels(image.copy(760, 0, 150, 40), IsGrey), 0);
    EXPECT_EQ(CountPixels(Foreground(QRectF(100, y - 20, 6, 40)), IsGrey), 0);
    EXPECT_GT(CountPixels(Foreground(QRectF(100, y - 20, 7, 40)), IsGrey), 0);
}

// The predictions may change with every answer that ends a request, also when
// no fragment answered (all of a pattern's notes gone): the roll draws anew.
TEST_F(PitchLinesTest, TheRollIsRedrawnWhenARequestEnds) {
    ShowExact(2);
    controller()->SetPitchMode(true);
    QCoreApplication::processEvents();
    struct PaintCounter : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
        int paints = 0;
    } counter;
    viewport()->installEventFilter(&counter);
    for (const int type : {kFragmentParametersResponse, kSingingDoneResponse, kParametersDoneResponse}) {
        SCOPED_TRACE(type);
        counter.paints = 0;
        Respond(type);
        QCoreApplication::processEvents();
        EXPECT_GT(counter.paints, 0);
    }
    viewport()->removeEventFilter(&counter);
}

TEST_F(PitchLinesTest, UserLineIsWhiteAndAnIsolatedColumnIsNeverJoined) {
    ShowExact(1);
    controller()->SetPitchMode(true);
    const double y = (128 - 60.5) * kRowPx - 0.5;
    (*pattern->GetCurve(0))[300] = 60.5f;
    EXPECT_EQ(CountPixels(Foreground(QRectF(200, y - 20, 200, 40)), IsWhite), 0);
    for (int i = 310; i < 330; ++i) {
        (*pattern->GetCurve(0))[i] = 60.5f;
    }
    EXPECT_GT(CountPixels(Foreground(QRectF(200, y - 20, 200, 40)), IsWhite), 10);
    // While the predicted values are refitted and editing is blocked nothing is drawn.
    pattern->ExchangeGeometryChanged(true);
    Transport()->set_params_ready(false);
    EXPECT_EQ(CountPixels(Foreground(QRectF(200, y - 20, 200, 40)), IsWhite), 0);
}

class AnchorTest : public ParamsTest {
protected:
    AnchorLayer* layer() const { return editor()->anchor_layer(); }
};

TEST_F(AnchorTest, PointsKeepTheirOrderAndASingleOneShowsABoxWithoutPath) {
    AnchorCurve curve(nullptr);
    for (const int tick : {0, 10, 20}) {
        curve.InsertPoint(std::make_shared<QPointF>(tick, 100));
    }
    auto equal = std::make_shared<QPointF>(10, 50);
    curve.InsertPoint(equal);
    EXPECT_EQ(curve.points().indexOf(equal), 1);
    curve.RemovePoint(std::make_shared<QPointF>(10, 50));  // equal but not the same point
    EXPECT_EQ(curve.points().size(), 4);
    const AnchorCurve copy = curve;
    EXPECT_NE(copy.points().first().get(), curve.points().first().get());

    ShowExact(1);
    layer()->curve().InsertPoint(std::make_shared<QPointF>(200, 500));
    layer()->curve().RebuildPath();
    const QRect box = layer()->BoundingBox();
    EXPECT_EQ(box.size(), QSize(64, 60));
    EXPECT_TRUE(layer()->curve().path().isEmpty());
    EXPECT_EQ(layer()->CancelIconRect().topLeft(), QPoint(box.left() + 30, box.top() + 4));
    EXPECT_EQ(layer()->ApplyIconRect().topLeft(), QPoint(box.left() + 6, box.top() + 4));
}

TEST_F(AnchorTest, ApplyingTwoAnchorsShapesThePitchInOneUndoableStep) {
    ShowExact(4);
    PitchMode(kAnchorTool);
    Reveal(580, 62);
    Stroke(AtValue(100, 60.5), AtValue(100, 60.5));
    Stroke(AtValue(1060, 64.5), AtValue(1060, 64.5));
    ASSERT_EQ(layer()->curve().points().size(), 2);
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.text(1), QStringLiteral("编辑锚点"));

    const QPoint apply = view()->mapFromScene(QRectF(layer()->ApplyIconRect()).center());
    Press(apply);
    Release(apply);
    ASSERT_EQ(stack.count(), 3);
    EXPECT_EQ(stack.text(2), QStringLiteral("提交锚点"));
    EXPECT_TRUE(layer()->curve().points().isEmpty());
    const QList<float>& pitch = *pattern->GetCurve(0);
    EXPECT_NEAR(pitch[100], 60.5f, 1e-3);
    EXPECT_LT(pitch[130] - pitch[100], 0.05f);  // flat at the first anchor
    EXPECT_NEAR(pitch[580], 62.5f, 0.05f);      // halfway up the S
    EXPECT_GT(pitch[1040], 64.4f);
    for (int i = 101; i < 1055; ++i) {
        ASSERT_GE(pitch[i] + 1e-4f, pitch[i - 1]) << i;
    }
    EXPECT_EQ(pitch[99], -1.0f);

    stack.undo();
    EXPECT_EQ(layer()->curve().points().size(), 2);
    EXPECT_EQ(Slice(pattern, 90, 1000), QList<float>(1000, -1.0f));
}

TEST_F(AnchorTest, RightReleaseWhileDraggingDeletesThePointAndDragsStayInside) {
    ShowExact(2);
    PitchMode(kAnchorTool);
    Reveal(300, 61);
    Stroke(AtValue(300, 60.5), AtValue(300, 60.5));
    ASSERT_EQ(layer()->curve().points().size(), 1);
    // A drag to the content start leaves the point where it was.
    Press(AtValue(300, 60.5));
    MoveTo(AtValue(0, 60.5));
    Release(AtValue(0, 60.5));
    EXPECT_EQ(layer()->curve().points().first()->x(), 300);
    // Neither that drag nor a press on the point alone is a step.
    Press(AtValue(300, 60.5));
    Release(AtValue(300, 60.5));
    EXPECT_EQ(stack.count(), 1);
    Press(AtValue(300, 60.5));
    MoveTo(AtValue(320, 61.5));
    Release(AtValue(320, 61.5), Qt::RightButton);
    EXPECT_TRUE(layer()->curve().points().isEmpty());
    stack.undo();
    ASSERT_EQ(layer()->curve().points().size(), 1);
    EXPECT_EQ(layer()->curve().points().first()->x(), 300);
}

// A release whose press went elsewhere (here left of the pattern) is not the
// layer's: it records no second step of the last gesture.
TEST_F(AnchorTest, AReleaseWithoutItsPressRecordsNothing) {
    ShowPattern(2, 480, 1000);
    controller()->x_axis()->set_scale_factor(10.0);
    controller()->y_axis()->set_scale_factor(kRowPx / PianoScaleYAxis::kBase);
    PitchMode(kAnchorTool);
    Reveal(1100, 61);
    Stroke(AtValue(1200, 60.5), AtValue(1200, 60.5));
    ASSERT_EQ(stack.count(), 1);
    Stroke(AtValue(950, 61.5), AtValue(950, 61.5));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(layer()->curve().points().size(), 1);
}

// Playback starting under a drag drops the anchors as it does otherwise: the
// dragged point does not come back and nothing is recorded.
TEST_F(AnchorTest, AnchorsDroppedUnderADragStayDropped) {
    ShowExact(2);
    PitchMode(kAnchorTool);
    Reveal(300, 61);
    Stroke(AtValue(300, 60.5), AtValue(300, 60.5));
    ASSERT_EQ(stack.count(), 1);
    Press(AtValue(300, 60.5));
    MoveTo(AtValue(310, 61));
    controller()->ClearState(true);
    MoveTo(AtValue(320, 61.5));
    Release(AtValue(320, 61.5));
    EXPECT_TRUE(layer()->curve().points().isEmpty());
    EXPECT_EQ(stack.count(), 1);
}

// Anchors belong to the pattern they were placed over: showing another pattern
// drops them, so their apply can not shape that pattern's pitch.
TEST_F(AnchorTest, AnchorsAreDroppedWhenAnotherPatternIsShown) {
    ShowExact(2);
    PitchMode(kAnchorTool);
    Reveal(300, 61);
    Stroke(AtValue(100, 60.5), AtValue(100, 60.5));
    Stroke(AtValue(500, 62.5), AtValue(500, 62.5));
    ASSERT_EQ(layer()->curve().points().size(), 2);
    const QPoint apply = view()->mapFromScene(QRectF(layer()->ApplyIconRect()).center());
    ShowExact(2);
    Reveal(300, 61);
    EXPECT_TRUE(layer()->curve().points().isEmpty());
    Press(apply);
    Release(apply);
    EXPECT_EQ(Slice(pattern, 0, 600), QList<float>(600, -1.0f));
}

class BrushTest : public ParamsTest {
protected:
    void SetUp() override {
        ParamsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ShowExact(2);
        PitchMode(kFixedBrushTool);
        // 220 Hz, unvoiced at frames 40 .. 60 (ticks about 192 .. 288).
        CachePitch(400, [](int frame) { return frame >= 40 && frame <= 60 ? 0.0f : 220.0f; });
        for (int i = 100; i < 110; ++i) {
            (*pattern->GetCurve(0))[i] = 62.0f;
        }
        Reveal(300, 60);
    }
    QList<float> Sweep(int from, int to) {
        const QList<float> before = *pattern->GetCurve(0);
        Stroke(AtValue(from, 60), AtValue(to, 60));
        QList<float> after = *pattern->GetCurve(0);
        *pattern->GetCurve(0) = before;
        return after;
    }
};

TEST_F(BrushTest, SweepsFreezeThePredictionWhereNothingIsSet) {
    const QList<float> forward = Sweep(50, 400);
    EXPECT_EQ(Sweep(400, 50), forward);
    EXPECT_EQ(forward[49], -1.0f);
    EXPECT_NEAR(forward[50], 57.5f, 1e-3);
    EXPECT_EQ(forward[105], 62.0f);     // user values stay
    EXPECT_EQ(forward[240], -1.0f);     // unvoiced stays unset
    EXPECT_NEAR(forward[399], 57.5f, 1e-3);
    EXPECT_EQ(forward[400], -1.0f);
    EXPECT_EQ(Sweep(300, 300), *pattern->GetCurve(0));  // a click fills nothing
}

class VibratoTest : public ParamsTest {
protected:
    void SetUp() override {
        ParamsTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ShowExact(2, 960);
        PitchMode(kVibratoTool);
        Reveal(960, 60);
    }
    VibratoLayer* layer() const { return editor()->vibrato_layer(); }
    std::shared_ptr<Note> NoteAt(int index) const { return pattern->notes().at(index); }
    QList<float> Vib(const std::shared_ptr<Note>& note) const {
        const Vibrato& v = *note->vibrato();
        return {v.start_percent(), v.end_percent(), v.freq(),        v.amp(),        v.phase(),
                v.attack_len(),    v.attack_vol(),  v.release_len(), v.release_vol()};
    }
    void Click(const QPoint& at) {
        Press(at);
        Release(at);
    }
    // Hovers the handle, then drags it by (dx, dy) view pixels.
    void DragHandle(int handle, int dx, int dy) {
        const QPoint from = view()->mapFromScene(layer()->HandlePos(handle));
        MoveTo(from);
        ASSERT_EQ(layer()->hit_handle(), handle);
        Press(from);
        MoveTo(from + QPoint(dx, dy));
        Release(from + QPoint(dx, dy));
    }
};

TEST_F(VibratoTest, FirstPressCreatesTheDefaultVibratoAndUndoHidesIt) {
    Click(AtValue(480, 60.5));
    EXPECT_EQ(Vib(NoteAt(0)), (QList<float>{0.5f, 1, 5, 1, 0, 0.1f, 0.8f, 0.05f, 1}));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("编辑颤音"));
    stack.undo();
    EXPECT_FALSE(NoteAt(0)->HasVibrato());
    stack.redo();
    EXPECT_TRUE(NoteAt(0)->HasVibrato());
}

TEST_F(VibratoTest, APressInsideANoteRightAfterItsNeighbourPicksThatNote) {
    // Within the neighbour's tolerance, but on the second note itself.
    Click(AtValue(970, 60.5));
    EXPECT_EQ(layer()->note(), NoteAt(1));
    EXPECT_FALSE(NoteAt(0)->HasVibrato());
    ASSERT_TRUE(NoteAt(1)->HasVibrato());
    EXPECT_NEAR(NoteAt(1)->vibrato()->start_percent(), 10.0f / 960, kTolerance);
    // Just past the last note's end the tolerance still reaches it.
    Click(AtValue(1930, 60.5));
    EXPECT_EQ(layer()->note(), NoteAt(1));
}

TEST_F(VibratoTest, AVibratoLeftOpenWhenAnotherPatternIsShownGoesToItsOwnPattern) {
    controller()->SetVibratoOverlay(false);
    const std::shared_ptr<SingPattern> first = pattern;
    const std::shared_ptr<Note> edited = NoteAt(0);
    Click(AtValue(480, 60.5));
    // An undo, a guide or a recording shows another pattern without a tool change.
    const std::shared_ptr<SingPattern> second = ShowPattern(2, 960, 4000);
    work->ResetParams();
    const QList<float> untouched = *second->GetCurve(0);
    EXPECT_EQ(layer()->note(), nullptr);
    Reveal(4000 + 960, 60);
    Click(AtValue(4000 + 1500, 60.5));
    controller()->ClearState(true);
    EXPECT_NE(*second->GetCurve(0), untouched);  // its own new vibrato, committed
    EXPECT_EQ(second->GetCurve(0)->mid(0, 960), untouched.mid(0, 960));
    // The first pattern got the vibrato of its note, where that note lies.
    EXPECT_NE(first->GetCurve(0)->at(700), -1.0f);
    EXPECT_TRUE(edited->HasVibrato());
}

TEST_F(VibratoTest, AVibratoWithoutSpanCommitsNoPointAndNoStep) {
    controller()->SetVibratoOverlay(false);
    const QList<float> unset = *pattern->GetCurve(0);
    // Undone before the tool changes: the redo stays and the curve is untouched.
    Click(AtValue(480, 60.5));
    stack.undo();
    controller()->ClearState(true);
    EXPECT_EQ(*pattern->GetCurve(0), unset);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_TRUE(stack.canRedo());
    // Committed, picked again and its edges brought together: the commit takes
    // its wave back and leaves no point where the edges met.
    stack.redo();
    Click(AtValue(700, 60.5));
    controller()->ClearState(true);
    ASSERT_NE(*pattern->GetCurve(0), unset);
    Click(AtValue(700, 60.5));
    NoteAt(0)->vibrato()->set_end_percent(NoteAt(0)->vibrato()->start_percent());
    controller()->ClearState(true);
    EXPECT_EQ(*pattern->GetCurve(0), unset);
    stack.undo();
    EXPECT_NE(*pattern->GetCurve(0), unset);
}

// A save takes the work as it is: the vibrato being shaped goes into the pitch
// first, or the file would miss it while the work counts as saved.
TEST_F(VibratoTest, AVibratoOpenWhenTheWorkIsWrittenIsCommittedFirst) {
    controller()->SetVibratoOverlay(false);
    const QList<float> unset = *pattern->GetCurve(0);
    Click(AtValue(480, 60.5));
    ASSERT_EQ(*pattern->GetCurve(0), unset);
    emit Singleton<PianoModuleService>::Instance()->FinishOpenEdits();
    EXPECT_NE(*pattern->GetCurve(0), unset);
    EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("提交颤音"));
    EXPECT_EQ(layer()->note(), nullptr);
}

TEST_F(VibratoTest, HandlesDragFrequencyAndPhaseWithinTheirRanges) {
    Click(AtValue(480, 60.5));
    DragHandle(VibratoLayer::kFrequency, 100, 0);
    EXPECT_FLOAT_EQ(NoteAt(0)->vibrato()->freq(), 10.0f);
    EXPECT_EQ(layer()->HandleText(), QStringLiteral("频率：10.00"));
    EXPECT_EQ(stack.count(), 2);
    DragHandle(VibratoLayer::kFrequency, 300, 0);
    EXPECT_FLOAT_EQ(NoteAt(0)->vibrato()->freq(), 20.0f);
    // A handle pressed and let go, or pushed on past its bound, is no step.
    const int steps = stack.count();
    DragHandle(VibratoLayer::kFrequency, 0, 0);
    DragHandle(VibratoLayer::kFrequency, 100, 0);
    EXPECT_FLOAT_EQ(NoteAt(0)->vibrato()->freq(), 20.0f);
    EXPECT_EQ(stack.count(), steps);
    DragHandle(VibratoLayer::kPhase, -40, 0);
    EXPECT_FLOAT_EQ(NoteAt(0)->vibrato()->phase(), -1.0f);
    // Without a band the attack level has no scale: it stays.
    NoteAt(0)->vibrato()->set_amp(0);
    const float level = NoteAt(0)->vibrato()->attack_vol();
    DragHandle(VibratoLayer::kAttack, 5, -30);
    EXPECT_FLOAT_EQ(NoteAt(0)->vibrato()->attack_vol(), level);
    EXPECT_LE(NoteAt(0)->vibrato()->attack_len(), 1 - NoteAt(0)->vibrato()->release_len());
}

TEST_F(VibratoTest, CommitWithoutOverlaySwingsAroundTheKeyAndPrecedesTheNextPick) {
    controller()->SetVibratoOverlay(false);
    Click(AtValue(100, 60.5));
    // A press on the second note commits the first before it is picked.
    Click(AtValue(1500, 60.5));
    ASSERT_EQ(stack.count(), 3);
    EXPECT_EQ(stack.text(1), QStringLiteral("提交颤音"));
    EXPECT_EQ(layer()->note(), NoteAt(1));
    const QList<float>& pitch = *pattern->GetCurve(0);
    float low = 99;
    float high = 0;
    // The span starts at the press: 100 / 960 of the note, truncated to tick 99.
    for (int i = 99; i <= 960; ++i) {
        low = std::min(low, pitch[i]);
        high = std::max(high, pitch[i]);
    }
    EXPECT_GE(low, 60.0f);
    EXPECT_LE(high, 61.0f);
    EXPECT_LT(low, 60.2f);
    EXPECT_GT(high, 60.8f);
    EXPECT_EQ(pitch[98], -1.0f);
    stack.undo();  // the second note's new vibrato
    stack.undo();  // the commit
    EXPECT_EQ(pattern->GetCurve(0)->mid(90, 900), QList<float>(900, -1.0f));
    EXPECT_TRUE(NoteAt(0)->HasVibrato());
}

TEST_F(VibratoTest, RecommittingANoteDoesNotStackASecondWave) {
    controller()->SetVibratoOverlay(true);
    pattern->GetCurve(0)->fill(60.5f);
    const QList<float> flat = *pattern->GetCurve(0);
    Click(AtValue(480, 60.5));
    controller()->ClearState(true);
    const QList<float> first = *pattern->GetCurve(0);
    EXPECT_NE(first, flat);
    const int commands = stack.count();
    for (int round = 0; round < 2; ++round) {
        Click(AtValue(700, 60.5));
        controller()->ClearState(true);
    }
    EXPECT_EQ(*pattern->GetCurve(0), first);
    EXPECT_EQ(stack.count(), commands);
    // A changed vibrato builds on the values before the first commit.
    Click(AtValue(700, 60.5));
    NoteAt(0)->vibrato()->set_amp(0);
    controller()->ClearState(true);
    EXPECT_EQ(*pattern->GetCurve(0), flat);
}

}  // namespace
}  // namespace quorvel::test
