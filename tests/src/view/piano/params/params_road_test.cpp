/*
 * Drives one editing session through the real piano editor with simulated mouse input and checks
 * both the curves and the undo stack. A pitch stroke is drawn first, then a volume stroke is tried
 * while editing is blocked and repeated once the pending request is answered. Each accepted stroke
 * must add exactly one undo step. The order matters: every Respond call lifts a block that the
 * step before it raised, and the curve snapshots taken along the way are what the later
 * comparisons rest on.
 */
#include <QScrollBar>

#include "params_fixture.h"
#include "models/service/undo_module_service.h"
#include "view/piano/params/params_area.h"
#include "view/piano/params/right_widget.h"
#include "view/piano/params/toolbar/params_tool_bar.h"
#include "ui_piano_tool_bar.h"
#include "view/undo/undo_contract.h"
#include "view/undo/undo_presenter.h"

namespace quorvel::test {
namespace {

class NoUndoView : public UndoContract::ViewInterface {
public:
    void InitView() override {}
    void InitData() override {}
};

// The whole road through the real piano editor, with the editor's own undo
// presenter in place of the fixture's stack.
class PitchAndVolumeRoadTest : public ParamsTest {
protected:
    void SetUp() override {
        ParamsTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before the rest of the setup runs.
        ASSERT_FALSE(HasFatalFailure());
        QObject::disconnect(connection);
        presenter = std::make_unique<UndoPresenter>(&undo_view);
        presenter->InitSn();
    }
    void TearDown() override {
        presenter.reset();
        ParamsTest::TearDown();
    }
    QUndoStack* undo_stack() const { return presenter->stack(); }

    // Declared before the presenter, which keeps its address: members are destroyed in reverse
    // order, so the view outlives it.
    NoUndoView undo_view;
    std::unique_ptr<UndoPresenter> presenter;
};

TEST_F(PitchAndVolumeRoadTest, PitchStrokeThenVolumeStrokeUndoneOneByOne) {
    ShowExact(2);
    CachePitch(400, [](int) { return 220.0f; });
    Reveal(480, 62);
    Ui_PianoToolBar* piano_bar = area->tool_bar()->form();
    // Starts from the eraser so that finding the pen selected later proves the right-click picked
    // it.
    Singleton<MenuEditObj>::Instance()->SetLastTool(kPitchObject, kEraserTool);

    piano_bar->pitch_btn_->click();
    ASSERT_TRUE(controller()->is_pitch_mode());
    // Pitch mode asks for the predicted lines; editing waits for the answer.
    EXPECT_TRUE(Transport()->IsEditingBlocked());
    Respond(1);
    // Right-click on empty space opens the strip with the pen's cell under the
    // pointer; the release there picks it.
    const QPoint empty = AtValue(480, 70.5);
    Press(empty, Qt::RightButton);
    Release(empty, Qt::RightButton);
    ASSERT_EQ(Singleton<MenuEditObj>::Instance()->LastTool(kPitchObject), kPenTool);

    Press(AtValue(100, 62.5));
    for (int tick = 200; tick <= 900; tick += 100) {
        // Rises one key per 400 ticks: tick 500 gives 62.5 + 400 / 400 = 63.5, and tick 900 gives
        // 64.5.
        MoveTo(AtValue(tick, 62.5 + (tick - 100) / 400.0));
    }
    Release(AtValue(900, 64.5));
    const QList<float> pitch = *pattern->GetCurve(0);
    EXPECT_NEAR(pitch[100], 62.5f, 1e-3);
    EXPECT_NEAR(pitch[500], 63.5f, 1e-3);
    EXPECT_NEAR(pitch[900], 64.5f, 1e-3);
    ASSERT_EQ(undo_stack()->count(), 1);

    // Until the parameters are answered the facade blocks editing: no undo, and
    // no canvas press while the pattern's predictions are being refitted.
    ASSERT_TRUE(Transport()->IsEditingBlocked());
    emit Singleton<UndoModuleService>::Instance()->Undo();
    EXPECT_EQ(undo_stack()->index(), 1);
    piano_bar->params_btn_->click();
    QCoreApplication::processEvents();
    QWidget* container = area->params_area()->Panels().first();
    auto* bar = container->findChild<ParamsToolBar*>();
    auto* canvas = container->findChild<RightWidget*>();
    bar->edit_action(2)->trigger();
    ASSERT_EQ(canvas->edit_type(), 2);
    // A copy, compared twice: after the blocked drag and after the undo.
    const QList<float> volume = *pattern->GetCurve(2);
    pattern->ExchangeGeometryChanged(true);
    const int x = controller()->x_axis()->TickToViewX(300);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(x, canvas->height() - 1));
    QTest::mouseMove(canvas, QPoint(x + 50, 1));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(x + 50, 1));
    EXPECT_EQ(*pattern->GetCurve(2), volume);
    EXPECT_EQ(undo_stack()->count(), 1);

    Respond(1);
    ASSERT_FALSE(Transport()->IsEditingBlocked());
    // Now the drag runs from the bottom edge to the top, so its ends must reach 0 and 2.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(x, canvas->height()));
    QTest::mouseMove(canvas, QPoint(x + 50, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(x + 50, 0));
    // Read back from the pixel, since whole pixels need not map to tick 300 exactly.
    const int tick = controller()->x_axis()->ViewXToTick(x);
    EXPECT_NEAR(pattern->GetCurve(2)->at(tick), 0.0f, 1e-4);
    EXPECT_NEAR(pattern->GetCurve(2)->at(tick + 50), 2.0f, 1e-4);

    ASSERT_EQ(undo_stack()->count(), 2);
    EXPECT_EQ(undo_stack()->text(0), QStringLiteral("编辑曲线"));
    EXPECT_EQ(undo_stack()->text(1), QStringLiteral("编辑曲线"));
    emit Singleton<UndoModuleService>::Instance()->Undo();
    // Both steps carry the same text, so only the curves show which one was undone.
    EXPECT_EQ(*pattern->GetCurve(2), volume);
    EXPECT_EQ(*pattern->GetCurve(0), pitch);
}

}  // namespace
}  // namespace quorvel::test
