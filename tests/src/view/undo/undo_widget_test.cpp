/*
 * Drives the undo history list with real mouse and key events and checks where the stack ends up.
 * Logging commands record which steps ran and in what order, while a request recorder shows what
 * each jump asks of rendering. One test pins the form's look, one clicks back and forth through
 * the history, and one checks that the list stays put during a recording.
 */
#include <QSignalSpy>
#include <QTest>
#include <QUndoView>
#include <QVBoxLayout>

#include "undo_fixture.h"
#include "view/edit/audio/audio_control.h"
#include "view/undo/command/qv_undo_cmd.h"
#include "view/undo/undo_widget.h"
#include "ui_undo_widget.h"

namespace quorvel {
namespace {

// Writes down the order of its redos and undos.
class LoggedCmd : public QvUndoCmd {
public:
    LoggedCmd(QString name, QStringList* log, bool ai) : QvUndoCmd(nullptr, ai, false), log_(log) {
        setText(std::move(name));
    }
    // QUndoStack::push() calls this too, so pushing "a" already logs "redo a". Tests clear the log
    // after pushing to see only what the list causes.
    void redo() override { *log_ << QStringLiteral("redo ") + text(); }
    void undo() override { *log_ << QStringLiteral("undo ") + text(); }

private:
    // Borrowed from the test body and touched only while a step is redone or undone.
    QStringList* log_;
};

class UndoWidgetTest : public test::FacadeTest {
protected:
    static void Push(QUndoCommand* command) { emit Singleton<UndoModuleService>::Instance()->PushCommand(command); }
};

TEST_F(UndoWidgetTest, TheFormIsTheDarkHistoryList) {
    UndoWidget widget;
    Ui_UndoWidget* form = widget.form();
    EXPECT_EQ(widget.objectName(), QStringLiteral("quorvel__UndoWidget"));
    EXPECT_EQ(widget.size(), QSize(250, 2000));
    EXPECT_EQ(widget.windowTitle(), QStringLiteral("UndoWidget"));
    EXPECT_EQ(form->verticalLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(form->verticalLayout_2->contentsMargins(), QMargins(0, 12, 0, 0));
    EXPECT_EQ(form->verticalLayout_2->spacing(), 0);
    EXPECT_EQ(form->widget->styleSheet(), QStringLiteral("background-color:#282C30;\nborder:none;"));
    const QString items = form->undo_view->styleSheet();
    // Each fragment is looked up by itself, so other rules may be added freely, but the line
    // breaks inside the hover and selected fragments must match exactly.
    for (const char* rule : {"QListView::item{", "padding:5px;", "font-size:14px;", "border-bottom:1px solid #777;",
                             "QListView::item:hover{\nbackground-color:#4E5359;",
                             "QListView::item:selected{\nbackground-color:#FF3A3A;\ncolor:#FFF;"}) {
        EXPECT_TRUE(items.contains(QLatin1String(rule))) << rule;
    }
    EXPECT_EQ(form->undo_view->stack(), nullptr);  // bound by InitView
}

TEST_F(UndoWidgetTest, ClickingAnEntryMovesTheStackThereAndReadsTheStepsItCrossed) {
    UndoWidget widget;
    widget.InitView();
    widget.InitData();
    widget.resize(250, 400);
    widget.show();
    // The clicks below aim at row rectangles, so the window has to be shown and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QUndoView* view = widget.form()->undo_view;
    ASSERT_EQ(view->stack(), widget.presenter()->stack());

    QStringList log;
    Push(new LoggedCmd(QStringLiteral("a"), &log, true));
    Push(new LoggedCmd(QStringLiteral("b"), &log, false));
    Push(new LoggedCmd(QStringLiteral("c"), &log, true));
    // Row 0 stands for the state before any step, so a row's number equals the stack index that a
    // click on it leads to.
    ASSERT_EQ(view->model()->rowCount(), 4);  // the empty start and three steps
    EXPECT_EQ(view->model()->index(2, 0).data().toString(), QStringLiteral("b"));

    // Created after the three pushes, so it holds only the requests that the clicks cause.
    test::RenderingRequests bus;
    QSignalSpy occurs(Singleton<UndoModuleService>::Instance(), &UndoModuleService::OccursChanged);
    log.clear();
    const QRect b_row = view->visualRect(view->model()->index(2, 0));
    // The stack is at 3, so going to row 2 undoes just "c".
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, b_row.center());
    EXPECT_EQ(widget.presenter()->stack()->index(), 2);
    EXPECT_EQ(log, QStringList{QStringLiteral("undo c")});
    ASSERT_EQ(occurs.count(), 1);
    // "c", just undone, made the renders stale, whatever lies below it.
    EXPECT_EQ(bus.Types(), (QList<int>{4, 1}));

    const QRect start_row = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, start_row.center());
    // The log is not cleared between clicks: "undo c" is left from the first, and this jump from 2
    // to 0 adds two entries, newest step first.
    EXPECT_EQ(log, (QStringList{QStringLiteral("undo c"), QStringLiteral("undo b"), QStringLiteral("undo a")}));
    // One stop and one new fetch for the jump over "b" and "a".
    EXPECT_EQ(bus.Types(), (QList<int>{4, 1, 4, 1}));

    const QRect c_row = view->visualRect(view->model()->index(3, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, c_row.center());
    // Skips the three undo entries; the jump from 0 to 3 redoes the steps in the order they were
    // pushed.
    EXPECT_EQ(log.mid(3), (QStringList{QStringLiteral("redo a"), QStringLiteral("redo b"), QStringLiteral("redo c")}));
    EXPECT_EQ(bus.Types(), (QList<int>{4, 1, 4, 1, 4, 1}));
}


// During a MIDI take (or whenever the undo keys wait) the list holds its place:
// a click or an arrow key on it would undo steps beneath the recording.
TEST_F(UndoWidgetTest, TheListHoldsItsPlaceWhileEditingWaits) {
    UndoWidget widget;
    widget.InitView();
    widget.resize(250, 400);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QUndoView* view = widget.form()->undo_view;
    QStringList log;
    Push(new LoggedCmd(QStringLiteral("a"), &log, false));
    Push(new LoggedCmd(QStringLiteral("b"), &log, false));
    log.clear();

    AudioControl* control = Singleton<AudioControl>::Instance();
    // The control is a singleton, so the flag outlives this test unless it is set back, as happens
    // below.
    control->set_recording(true);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    view->setFocus();
    // From row 2 the key would move to row 1 and undo "b", just as the click on row 0 would undo
    // both steps.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(widget.presenter()->stack()->index(), 2);
    EXPECT_TRUE(log.isEmpty());

    control->set_recording(false);
    // The same kind of click works once recording ends, which shows that the recording held the
    // list and not a missed row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
    EXPECT_EQ(widget.presenter()->stack()->index(), 1);
    EXPECT_EQ(log, QStringList{QStringLiteral("undo b")});
}

}  // namespace
}  // namespace quorvel
