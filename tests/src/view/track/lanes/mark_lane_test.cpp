#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "../../common/window_transport_keys.h"
#include "lanes_fixture.h"
#include "models/works/user_work_center.h"
#include "view/edit/audio/audio_control.h"
#include "view/track/mark_area_op.h"
#include "view/track/mark_widget.h"

namespace quorvel::test {
namespace {

class MarkLaneTest : public LanesTest {
protected:
    MarkWidget* editor() const { return router()->mark_op()->editor(); }
    QLineEdit* editor_text() const { return editor()->findChild<QLineEdit*>(QStringLiteral("mark_text")); }
    void Press(const char* button) const {
        editor()->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }
    // A click on the tag of a mark at `tick`, moved by `dx` px between press and release.
    void ClickTag(int tick, int dx = 0) {
        const QPoint at = At(tick * 0.1 + 10, kMarkY);
        Paint();
        MoveTo(at);
        PressApart(Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(dx, 0));
    }
    QStringList Marks() const {
        QStringList marks;
        for (int i = 0; i < work->mark_count(); ++i) {
            marks << QStringLiteral("%1:%2").arg(work->GetMark(i)->pos()).arg(work->GetMark(i)->text());
        }
        return marks;
    }
};

TEST_F(MarkLaneTest, DoubleClickAddsAnUnnamedMarkAtTheSnappedPlayhead) {
    control->SetPlayPosition(1.1, true);
    DoubleClick(At(700, kMarkY));
    EXPECT_EQ(Marks(), QStringList({"960:未命名"}));
    EXPECT_EQ(stack()->text(0), "编辑标记(未命名)");
    DoubleClick(At(700, kMarkY));
    EXPECT_EQ(Marks(), QStringList({"960:未命名"}));
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(ToastText(), "相同位置已存在标记");
    EXPECT_EQ(ToastLevel(), kToastError);

    control->SetPlayPosition(1.1, true);
    DoubleClick(At(700, kMarkY), Qt::ControlModifier);
    EXPECT_EQ(Marks(), QStringList({"960:未命名", "1056:未命名"}));
}

TEST_F(MarkLaneTest, ExampleMarkGoesToTheStartWhateverThePlayhead) {
    control->SetPlayPosition(3.0, true);
    emit state->SnInsertMark(QStringLiteral("前奏部分"));
    EXPECT_EQ(Marks(), QStringList({"0:前奏部分"}));
}

TEST_F(MarkLaneTest, ClickOpensTheEditorWhichRenamesItsMark) {
    work->AddMark(960, QStringLiteral("A"));
    ClickTag(960, 2);  // 2 px is still a click
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor_text()->text(), "A");
    EXPECT_EQ(work->GetMark(0)->pos(), 960);
    editor_text()->clear();
    QTest::keyClicks(editor_text(), QStringLiteral("verse"));
    EXPECT_EQ(editor_text()->text(), "vers");
    Press("confirm_button");
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(Marks(), QStringList({"960:vers"}));
    EXPECT_EQ(stack()->text(0), "编辑标记(vers)");

    ClickTag(960);
    Press("cancel_button");
    EXPECT_EQ(Marks(), QStringList());
    EXPECT_EQ(stack()->text(1), "编辑标记()");
}

// A person double-clicks a tag to rename it: the second click stays the
// editor's (no mark is added at the playhead), whose keys confirm and cancel.
TEST_F(MarkLaneTest, DoubleClickOnATagOpensItsEditorWithTheKeysAndAddsNothing) {
    work->AddMark(960, QStringLiteral("A"));
    const QPoint tag = At(960 * 0.1 + 10, kMarkY);
    const auto open_by_double_click = [&] {
        control->SetPlayPosition(1.0, true);  // the mark's own tick: an insert would be refused
        Paint();
        MoveTo(tag);
        DoubleClick(tag);
        // Which window has the keys the road checks, on a real window manager.
        ASSERT_TRUE(editor()->isVisible());
    };
    open_by_double_click();
    EXPECT_EQ(Marks(), QStringList({"960:A"}));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();

    // Past the fourth character the field refuses, and says so.
    QTest::keyClicks(editor_text(), QStringLiteral("Chorus 1"));
    EXPECT_EQ(editor_text()->text(), "Chor");
    EXPECT_EQ(toasts, QStringList({"3 标记名称最多4个字"}));
    QTest::keyClick(editor_text(), Qt::Key_Return);
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(Marks(), QStringList({"960:Chor"}));
    EXPECT_EQ(stack()->count(), 1);

    // Escape closes it and leaves the name as it was, no step.
    open_by_double_click();
    QTest::keyClicks(editor_text(), QStringLiteral("B"));
    QTest::keyClick(editor_text(), Qt::Key_Escape);
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(Marks(), QStringList({"960:Chor"}));
    EXPECT_EQ(stack()->count(), 1);
}

// The window's transport keys are application-wide: while the editor is open
// Space presses its focused button instead of starting playback behind it, and
// 0 does not start a recording.
TEST_F(MarkLaneTest, TheOpenEditorHoldsTheKeysTheWindowWouldTake) {
    WindowTransportKeys keys(viewport());
    work->AddMark(960, QStringLiteral("A"));
    ClickTag(960);
    ASSERT_TRUE(editor()->isVisible());

    auto* cancel = editor()->findChild<QPushButton*>(QStringLiteral("cancel_button"));
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_0);
    QTest::keyClick(cancel, Qt::Key_Space);
    EXPECT_EQ(keys.played.count(), 0);
    EXPECT_EQ(keys.recorded.count(), 0);
    EXPECT_EQ(Marks(), QStringList());
    EXPECT_FALSE(editor()->isVisible());
}

TEST_F(MarkLaneTest, EditorKeepsTheMarkItWasOpenedFor) {
    work->AddMark(960, QStringLiteral("A"));
    work->AddMark(3840, QStringLiteral("B"));
    ClickTag(960);
    // Hovering another tag before confirming changes nothing about the target.
    Paint();
    MoveTo(At(3840 * 0.1 + 10, kMarkY));
    editor_text()->setText(QStringLiteral("C"));
    Press("confirm_button");
    EXPECT_EQ(Marks(), QStringList({"960:C", "3840:B"}));

    // The mark went away meanwhile: nothing is pushed.
    ClickTag(960);
    work->RemoveMark(0);
    Press("cancel_button");
    EXPECT_EQ(Marks(), QStringList({"3840:B"}));
    EXPECT_EQ(stack()->count(), 1);
}

// The editor is no modal window: another work can be opened while it shows a
// mark's name. Its buttons then must not rename or delete the mark that the
// other work holds at the same tick.
TEST_F(MarkLaneTest, AnotherWorkClosesTheEditorAndKeepsItsMarks) {
    work->AddMark(960, QStringLiteral("A"));
    UserWorkCenter* works = Singleton<UserWorkCenter>::Instance();
    const int first_id = works->current_work_id();
    auto other = std::make_shared<Work>();
    other->AddTempo(0, 120.0f);
    other->AddBeat(0, 4, 4);
    other->AddMark(960, QStringLiteral("B"));
    for (const char* button : {"confirm_button", "cancel_button"}) {
        ClickTag(960);
        ASSERT_TRUE(editor()->isVisible());
        works->SetCurrentWork(works->NewTemporaryId(), other);
        EXPECT_FALSE(editor()->isVisible()) << button;
        editor_text()->setText(QStringLiteral("C"));
        Press(button);
        EXPECT_EQ(other->mark_count(), 1) << button;
        EXPECT_EQ(other->GetMark(0)->text(), "B") << button;
        EXPECT_EQ(stack()->count(), 0) << button;
        works->SetCurrentWork(first_id, work);
    }
    EXPECT_EQ(Marks(), QStringList({"960:A"}));
}

// The editor stays open while its tag is dragged along: the name typed after
// the drop is the dragged mark's.
TEST_F(MarkLaneTest, EditorFollowsItsMarkDraggedWhileOpen) {
    work->AddMark(960, QStringLiteral("A"));
    ClickTag(960);
    ASSERT_TRUE(editor()->isVisible());
    DragLane(At(106, kMarkY), At(143, kMarkY));
    ASSERT_EQ(Marks(), QStringList({"1330:A"}));
    ASSERT_TRUE(editor()->isVisible());
    editor_text()->setText(QStringLiteral("B"));
    Press("confirm_button");
    EXPECT_EQ(Marks(), QStringList({"1330:B"}));
    EXPECT_EQ(stack()->count(), 2);
    EXPECT_EQ(stack()->text(1), "编辑标记(B)");
}

TEST_F(MarkLaneTest, DragMovesTheMarkWithoutSnappingAndStopsAtTheStart) {
    work->AddMark(960, QStringLiteral("A"));
    DragLane(At(106, kMarkY), At(143, kMarkY));
    EXPECT_EQ(Marks(), QStringList({"1330:A"}));
    DragLane(At(143, kMarkY), At(-300, kMarkY));
    EXPECT_EQ(Marks(), QStringList({"0:A"}));
    EXPECT_EQ(stack()->count(), 2);
}

// Dragging a mark, clicking its tag for the editor and right-clicking it for
// its menu work on the mark: the playhead stays where it was. A plain click on
// the lane away from any tag still moves it.
TEST_F(MarkLaneTest, WorkingOnAMarkLeavesThePlayheadWhereItWas) {
    work->AddMark(960, QStringLiteral("A"));
    control->SetPlayPosition(0.25, true);
    DragLane(At(106, kMarkY), At(143, kMarkY));
    ASSERT_EQ(Marks(), QStringList({"1330:A"}));
    EXPECT_EQ(control->play_pos(), 0.25);

    ClickTag(1330);
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(control->play_pos(), 0.25);
    QTest::keyClick(editor_text(), Qt::Key_Escape);

    const QPoint tag = At(1330 * 0.1 + 10, kMarkY);
    Paint();
    MoveTo(tag);
    OnNextMenu([](QMenu* menu) { menu->actions().first()->trigger(); });
    PressApart(Qt::RightButton, Qt::NoModifier, tag);
    QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, tag);
    EXPECT_EQ(Marks(), QStringList());
    EXPECT_EQ(control->play_pos(), 0.25);

    Paint();
    MoveTo(At(300, kMarkY));
    ClickApart(Qt::LeftButton, Qt::NoModifier, At(300, kMarkY));
    EXPECT_NE(control->play_pos(), 0.25);
}

TEST_F(MarkLaneTest, DragOntoAnotherMarkIsRefused) {
    work->AddMark(960, QStringLiteral("A"));
    work->AddMark(3840, QStringLiteral("B"));
    DragLane(At(106, kMarkY), At(394, kMarkY));
    EXPECT_EQ(Marks(), QStringList({"960:A", "3840:B"}));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(ToastText(), "相同位置已存在标记");
    EXPECT_EQ(ToastLevel(), kToastError);
}

TEST_F(MarkLaneTest, RightClickMenuDeletesTheHoveredMarkOnly) {
    work->AddMark(960, QStringLiteral("A"));
    const auto right_click = [this](QPoint at) {
        Paint();
        MoveTo(at);
        OnNextMenu([](QMenu* menu) { menu->actions().first()->trigger(); });
        PressApart(Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, at);
    };
    right_click(At(600, kMarkY));  // away from any tag
    EXPECT_EQ(stack()->count(), 0);
    right_click(At(106, kMarkY));
    EXPECT_EQ(Marks(), QStringList());
    EXPECT_EQ(stack()->text(0), "编辑标记()");
}

// The same for a tag: after an undo under a still pointer, the right click
// deletes the mark whose tag it lands on.
TEST_F(MarkLaneTest, ARightClickAfterAnUndoDeletesTheMarkUnderThePointer) {
    work->AddMark(960, QStringLiteral("A"));
    work->AddMark(3840, QStringLiteral("B"));
    const auto right_click = [this](QPoint at) {
        OnNextMenu([](QMenu* menu) { menu->actions().first()->trigger(); });
        PressApart(Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, at);
    };
    Paint();
    MoveTo(At(106, kMarkY));
    right_click(At(106, kMarkY));
    ASSERT_EQ(Marks(), QStringList({"3840:B"}));
    const QPoint tag_b = At(394, kMarkY);
    Paint();
    MoveTo(tag_b);
    Undo();
    Paint();
    ASSERT_EQ(Marks(), QStringList({"960:A", "3840:B"}));
    right_click(tag_b);
    EXPECT_EQ(Marks(), QStringList({"960:A"}));
}

}  // namespace
}  // namespace quorvel::test
