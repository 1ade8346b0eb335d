/*
 * Drives the tempo, time signature and key lanes with simulated mouse input, then checks the
 * model, the undo stack, the toast and the playhead. Tests put entries straight into `work`, which
 * adds no undo step, so a stack count reflects only what the pointer or a menu did. After a model
 * change they repaint, move the pointer onto the target and only then press. Dialogs come from
 * factories in `DialogSeams`, which a test may replace with a fake that answers itself through a
 * timer. Scene x is a tenth of the tick throughout, and a beat is 480 ticks.
 */
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "lanes_fixture.h"
#include "view/common/dialog_seams.h"
#include "view/edit/audio/audio_control.h"
#include "view/track/beat_area_op.h"
#include "view/track/tempo_area_op.h"
#include "view/track/tone_area_op.h"

namespace quorvel::test {
namespace {

// 0.1 px per tick: scene x 96 is tick 960.
class TempoLanesTest : public LanesTest {
protected:
    void TearDown() override {
        // The fakes a test installs can hold references to locals of its body, which has ended by
        // now. Clearing them here keeps a later call from reaching dead variables.
        DialogSeams::Reset();
        LanesTest::TearDown();
    }
    void AddTempoAt960() {
        work->AddTempo(960, 100.0f);
        Paint();
    }
    // Right-clicks at a lane point, choosing the menu's first entry.
    void DeleteAt(QPoint at) {
        Paint();
        MoveTo(at);
        // The handler has to be in place before the right button goes down, because the menu is
        // answered from inside the click that opens it.
        OnNextMenu([](QMenu* menu) { menu->actions().first()->trigger(); });
        PressApart(Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, at);
    }
    // Clicks the time signature at the bar's start; the menu it opens.
    QMenu* OpenSignatureMenuOfBar(int bar) {
        Paint();
        // The label sits a little right of the bar's start, hence the 20 px: with 4/4 bars of 1920
        // ticks, bar 2 gives 3840 * 0.1 + 20 = 404. The result is null when no menu opened, so
        // callers assert on it before use.
        const QPoint label = At(work->BarToTick(bar) * 0.1 + 20, kBeatY);
        MoveTo(label);
        ClickApart(Qt::LeftButton, Qt::NoModifier, label);
        return widget->findChild<QMenu*>();
    }
    // Positions come in index order, so one comparison with a list checks count, order and place
    // together.
    QList<int> TempoTicks() const {
        QList<int> ticks;
        for (int i = 0; i < work->tempo_count(); ++i) {
            ticks << work->GetTempo(i)->pos();
        }
        return ticks;
    }
};

TEST_F(TempoLanesTest, DoubleClickInsertsThePreferredTempoAtTheSnappedPlayhead) {
    settings->SetSetting("preferences", "preferences_bpm", 95.5);
    // At 120 bpm a second is 960 ticks, so 1.1 s is tick 1056, which snaps to the beat at 960.
    control->SetPlayPosition(1.1, true);
    RenderingRequests renders;
    QSignalSpy pauses(control, &AudioControl::ForcePause);
    // The pointer is far from the playhead on purpose: x 900 would be tick 9000, yet the entry
    // must land at 960.
    DoubleClick(At(900, kTempoY));
    ASSERT_EQ(work->tempo_count(), 2);
    EXPECT_EQ(work->GetTempo(1)->pos(), 960);
    EXPECT_EQ(work->GetTempo(1)->bpm(), 95.5f);
    EXPECT_EQ(stack()->text(0), "编辑速度(120,95.5)");
    EXPECT_EQ(pauses.count(), 1);
    EXPECT_EQ(renders.Types().count(4), 1);

    // The playhead has not moved, so this insert aims at 960 again and is refused although the
    // pointer is elsewhere. The count of one step shows that a refusal leaves the stack alone.
    DoubleClick(At(20, kTempoY));
    EXPECT_EQ(work->tempo_count(), 2);
    EXPECT_EQ(stack()->count(), 1);
    EXPECT_EQ(ToastText(), "相同位置已存在曲速");
    EXPECT_EQ(ToastLevel(), kToastError);
}

TEST_F(TempoLanesTest, InsertedTempoIsClampedToTheEditorsRange) {
    control->SetPlayPosition(1.0, true);
    settings->SetSetting("preferences", "preferences_bpm", 0);
    emit state->SnInsertTempo();
    // The second insert lies earlier, at tick 480 against 960, so it takes index 1. That is why
    // the 400 made from 1000 is read before the 30 made from 0.
    control->SetPlayPosition(0.5, true);
    settings->SetSetting("preferences", "preferences_bpm", 1000);
    emit state->SnInsertTempo();
    ASSERT_EQ(work->tempo_count(), 3);
    EXPECT_EQ(work->GetTempo(1)->bpm(), 400.0f);
    EXPECT_EQ(work->GetTempo(2)->bpm(), 30.0f);
}

TEST_F(TempoLanesTest, DragSnapsToTheBeatUnlessCtrlIsHeld) {
    AddTempoAt960();
    Paint();
    MoveTo(At(100, kTempoY));
    // The press is at tick 1000, 40 ticks into the entry at 960, and the drag keeps that grab
    // offset. At x 160 the raw target is 1600 - 40 = 1560, which snaps to 1440; with Ctrl it stays
    // 1560.
    PressApart(Qt::LeftButton, Qt::NoModifier, At(100, kTempoY));
    MoveTo(At(160, kTempoY));
    EXPECT_EQ(router()->tempo_op()->drag_target(), 1440);
    MoveTo(At(160, kTempoY), Qt::ControlModifier);
    EXPECT_EQ(router()->tempo_op()->drag_target(), 1560);
    Paint();  // the target line and bubble
    // The release carries Ctrl as well, so that the drop uses the same unsnapped target the last
    // move showed.
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::ControlModifier, At(160, kTempoY));
    EXPECT_EQ(TempoTicks(), QList<int>({0, 1560}));
    EXPECT_EQ(stack()->count(), 1);
    // -1 is the target when no drag is under way; the release must put it back.
    EXPECT_EQ(router()->tempo_op()->drag_target(), -1);
}

TEST_F(TempoLanesTest, FirstEntryNeitherMovesNorDeletes) {
    // The entry at tick 0 has to stay, since the tempo list starts with it. The drag is ignored
    // without a step, while the right click below is answered with a toast instead of a menu.
    DragLane(At(5, kTempoY), At(200, kTempoY));
    EXPECT_EQ(TempoTicks(), QList<int>({0}));
    EXPECT_EQ(stack()->count(), 0);

    Paint();
    MoveTo(At(5, kTempoY));
    PressApart(Qt::RightButton, Qt::NoModifier, At(5, kTempoY));
    QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, At(5, kTempoY));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(ToastText(), "无法操作起始位置曲速");
    EXPECT_EQ(ToastLevel(), kToastError);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(TempoLanesTest, ReleaseWhereItPressedPushesNothing) {
    AddTempoAt960();
    // Press and release at the same point give the entry its own position as target. That must
    // count as no move, or each plain press would leave an empty undo step.
    DragLane(At(100, kTempoY), At(100, kTempoY));
    EXPECT_EQ(TempoTicks(), QList<int>({0, 960}));
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(TempoLanesTest, DragOntoAnotherEntryIsRefused) {
    AddTempoAt960();
    work->AddTempo(1920, 90.0f);
    // The grab offset is 40 ticks, so x 196 aims at 1960 - 40 = 1920, exactly the second entry's
    // position. Two entries may not share a tick, so both stay where they were.
    DragLane(At(100, kTempoY), At(196, kTempoY));
    EXPECT_EQ(TempoTicks(), QList<int>({0, 960, 1920}));
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(ToastText(), "相同位置已存在曲速");
    EXPECT_EQ(ToastLevel(), kToastError);
}

// Dragging an entry, opening its value editor and its delete menu work on the
// entry: the playhead stays where it was. A plain click on a lane still moves it.
TEST_F(TempoLanesTest, WorkingOnAnEntryLeavesThePlayheadWhereItWas) {
    AddTempoAt960();
    // 0.25 s is tick 240, away from every point clicked below, so a playhead moved by mistake
    // would show.
    control->SetPlayPosition(0.25, true);
    DragLane(At(100, kTempoY), At(160, kTempoY));
    EXPECT_EQ(TempoTicks(), QList<int>({0, 1440}));
    EXPECT_EQ(control->play_pos(), 0.25);

    DialogSeams::Get().create_bpm_dialog = [] {
        auto* dialog = new QDialog();
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* edit = new QLineEdit(QStringLiteral("90"), dialog);
        // The zero timer is queued before the dialog is shown and fires once events run, so the
        // dialog closes itself and the click cannot hang the test. With the dialog as its context,
        // the timer is dropped if the dialog goes first.
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return DialogSeams::BpmDialog{dialog, edit, [] {}};
    };
    Paint();
    // The drag left the entry at 1440, which is x 144, so its label is hit at 164. The delete
    // below uses x 200, further right but still within the same entry.
    MoveTo(At(164, kTempoY));
    ClickApart(Qt::LeftButton, Qt::NoModifier, At(164, kTempoY));  // its label
    EXPECT_EQ(control->play_pos(), 0.25);

    DeleteAt(At(200, kTempoY));
    EXPECT_EQ(TempoTicks(), QList<int>({0}));
    EXPECT_EQ(control->play_pos(), 0.25);

    Paint();
    // The contrast case: this click lands on no label, so it is a plain lane click and must move
    // the playhead.
    MoveTo(At(300, kTempoY));
    ClickApart(Qt::LeftButton, Qt::NoModifier, At(300, kTempoY));
    EXPECT_NE(control->play_pos(), 0.25);
}

TEST_F(TempoLanesTest, DeleteMenuRemovesTheEntryAsOneCommand) {
    AddTempoAt960();
    RenderingRequests renders;
    DeleteAt(At(100, kTempoY));
    EXPECT_EQ(TempoTicks(), QList<int>({0}));
    // The step's text lists the tempos that remain after the edit, here only the first entry's
    // 120.
    EXPECT_EQ(stack()->text(0), "编辑速度(120)");
    EXPECT_EQ(renders.Types().count(4), 1);
    Undo();
    EXPECT_EQ(TempoTicks(), QList<int>({0, 960}));
}

// An undo under a pointer that stands still brings an entry back before the
// hovered one: the next right click deletes the entry under the pointer.
TEST_F(TempoLanesTest, ARightClickAfterAnUndoDeletesTheEntryUnderThePointer) {
    AddTempoAt960();
    work->AddTempo(1920, 90.0f);
    DeleteAt(At(100, kTempoY));
    ASSERT_EQ(TempoTicks(), QList<int>({0, 1920}));
    // x 252 is tick 2520, inside the entry at 1920 and well right of its label.
    const QPoint body = At(252, kTempoY);
    Paint();
    MoveTo(body);
    // The undo turns the hovered entry from index 1 into index 2 without any pointer movement. An
    // index remembered from the hover would now name the entry at 960 and delete the wrong one.
    Undo();
    Paint();
    ASSERT_EQ(TempoTicks(), QList<int>({0, 960, 1920}));
    // `DeleteAt` is not used here because it moves the pointer first, which would refresh the
    // hover and hide the case under test.
    OnNextMenu([](QMenu* menu) { menu->actions().first()->trigger(); });
    PressApart(Qt::RightButton, Qt::NoModifier, body);
    QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, body);
    EXPECT_EQ(TempoTicks(), QList<int>({0, 960}));
}

TEST_F(TempoLanesTest, LabelClickEditsTheTempoInItsDialog) {
    AddTempoAt960();
    QDialog* opened = nullptr;
    DialogSeams::Get().create_bpm_dialog = [&opened] {
        auto* dialog = new QDialog();
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* edit = new QLineEdit(dialog);
        opened = dialog;
        // The user types over the shown tempo, then confirms.
        QTimer::singleShot(0, dialog, [dialog, edit] {
            edit->setText(QStringLiteral("500"));
            dialog->accept();
        });
        // The third member stands in for the dialog's correction of its text: 500 is typed, this
        // turns it into 400.0, and the entry must end at 400.
        return DialogSeams::BpmDialog{dialog, edit, [edit] { edit->setText(QStringLiteral("400.0")); }};
    };
    // 20 px right of the start: the label zone.
    Paint();
    MoveTo(At(116, kTempoY));
    ClickApart(Qt::LeftButton, Qt::NoModifier, At(116, kTempoY));
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(work->GetTempo(1)->bpm(), 400.0f);
    EXPECT_EQ(stack()->text(0), "编辑速度(120,400)");
}

TEST_F(TempoLanesTest, TempoTypedInTheRealDialogIsOneUndoStep) {
    AddTempoAt960();
    DialogSeams::Reset();
    QString shown;
    // The dialog runs its own loop: the user's typing comes from a timer once it is up.
    QTimer typist;
    typist.setInterval(10);
    QObject::connect(&typist, &QTimer::timeout, [&typist, &shown] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            return;
        }
        // Stopped before typing, so a tick that arrives while the keys and the click are processed
        // cannot answer the dialog twice.
        typist.stop();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("bpm_et_"));
        shown = edit->text();
        edit->setFocus();
        // With the whole text selected, the typed 96 replaces the shown 100.0 instead of being
        // added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("96"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("post_bt")), Qt::LeftButton);
    });
    typist.start();
    Paint();
    MoveTo(At(116, kTempoY));
    ClickApart(Qt::LeftButton, Qt::NoModifier, At(116, kTempoY));
    EXPECT_EQ(shown, QStringLiteral("100.0"));  // the tempo being edited, not the preferred one
    EXPECT_EQ(work->GetTempo(1)->bpm(), 96.0f);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), "编辑速度(120,96)");
    Undo();
    EXPECT_EQ(work->GetTempo(1)->bpm(), 100.0f);
}

TEST_F(TempoLanesTest, PresetChosenFromTheMenuSetsTheTimeSignature) {
    work->AddBeat(2, 4, 4);
    QMenu* menu = OpenSignatureMenuOfBar(2);
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->text() == "12/8") {
            action->trigger();
        }
    }
    // Index 0 is the signature at the start of the piece, so the entry added at bar 2 is index 1.
    EXPECT_EQ(work->GetBeat(1)->numerator(), 12);
    EXPECT_EQ(work->GetBeat(1)->denominator(), 8);
    ASSERT_EQ(stack()->count(), 1);
    EXPECT_EQ(stack()->text(0), "编辑拍号(4/4,12/8)");
    menu->close();
}

TEST_F(TempoLanesTest, TimeSignatureInsertsAtThePlayheadsBarWithoutPausing) {
    settings->SetSetting("preferences", "preferences_beat_x", 3);
    settings->SetSetting("preferences", "preferences_beat_y", 8);
    control->SetPlayPosition(7.3 * 2.0, true);  // inside bar 7 (2 s a bar)
    QSignalSpy pauses(control, &AudioControl::ForcePause);
    RenderingRequests renders;
    // The pointer is over bar 0 while the playhead is in bar 7; the playhead decides.
    DoubleClick(At(20, kBeatY));
    ASSERT_EQ(work->beat_count(), 2);
    EXPECT_EQ(work->GetBeat(1)->pos(), 7);
    EXPECT_EQ(work->GetBeat(1)->numerator(), 3);
    EXPECT_EQ(work->GetBeat(1)->denominator(), 8);
    // The new 3/8 shortens bar 7 to 0.75 s, so it now runs from 14.0 s to 14.75 s. The playhead at
    // 14.6 s is still inside it, and the second insert meets the same bar.
    DoubleClick(At(20, kBeatY));
    EXPECT_EQ(ToastText(), "相同位置已存在拍号");
    EXPECT_EQ(ToastLevel(), kToastError);
    EXPECT_EQ(pauses.count(), 0);
    EXPECT_EQ(renders.Types().count(4), 0);
}

TEST_F(TempoLanesTest, CustomTimeSignatureDialogPushesOneCommand) {
    work->AddBeat(2, 4, 4);
    DialogSeams::Get().create_time_signature_dialog = [](QWidget* parent) {
        auto* dialog = new QDialog(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* numerator = new QLineEdit(dialog);
        auto* denominator = new QLineEdit(dialog);
        QTimer::singleShot(0, dialog, [dialog, numerator, denominator] {
            numerator->setText(QStringLiteral("5"));
            // 7 is no valid denominator. The last hook returned below rewrites it to 8, so the
            // step must read 5/8 and not 5/7.
            denominator->setText(QStringLiteral("7"));
            dialog->accept();
        });
        return DialogSeams::TimeSignatureDialog{dialog, numerator, denominator, [] {},
                                                [denominator] { denominator->setText(QStringLiteral("8")); }};
    };
    QMenu* menu = OpenSignatureMenuOfBar(2);
    ASSERT_NE(menu, nullptr);
    menu->actions().last()->trigger();  // "自定义"
    menu->close();
    // The dialog is answered from a timer, so the step may arrive only after the trigger has
    // returned; the wait runs events until it does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack()->count() == 1; })) << stack()->count();
    EXPECT_EQ(stack()->text(0), "编辑拍号(4/4,5/8)");
    Undo();
    EXPECT_EQ(work->GetBeat(1)->numerator(), 4);
    EXPECT_EQ(work->GetBeat(1)->denominator(), 4);
}

// The custom time-signature dialog shows the signature it edits; confirming it
// untouched leaves the entry and adds no step.
TEST_F(TempoLanesTest, CustomTimeSignatureDialogStartsAtTheEntrysSignature) {
    work->AddBeat(2, 3, 8);
    DialogSeams::Reset();
    QString shown;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&answer, &shown, this] {
        auto* dialog = widget->findChild<QDialog*>(QStringLiteral("quorvel__TimeSignatureSettingDialog"));
        // The dialog is looked up by object name and must also be visible, so that it is not
        // answered before it is on screen.
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        answer.stop();
        // The text is read before the button is pressed, because the dialog may be gone
        // afterwards. Both happen in one timer call, so a filled `shown` also means that the
        // confirm has been clicked.
        shown = dialog->findChild<QLineEdit*>(QStringLiteral("ts1_et_"))->text() + QLatin1Char('/') +
                dialog->findChild<QLineEdit*>(QStringLiteral("ts2_et_"))->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("post_bt")), Qt::LeftButton);
    });
    QMenu* menu = OpenSignatureMenuOfBar(2);
    ASSERT_NE(menu, nullptr);
    answer.start();
    menu->actions().last()->trigger();  // "自定义"
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000));
    EXPECT_EQ(shown, QStringLiteral("3/8"));
    EXPECT_EQ(work->GetBeat(1)->numerator(), 3);
    EXPECT_EQ(work->GetBeat(1)->denominator(), 8);
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(TempoLanesTest, KeyDraggedPastTheStartAimsAtBarZero) {
    work->AddTone(3, QStringLiteral("D大调"));
    Paint();
    const QPoint from = At(work->BarToTick(3) * 0.1 + 4, kToneY);
    MoveTo(from);
    PressApart(Qt::LeftButton, Qt::NoModifier, from);
    // This point is 398 px left of the lane's start, so the raw bar would be negative; the target
    // must stop at 0.
    MoveTo(At(2, kToneY) - QPoint(400, 0));
    EXPECT_EQ(router()->tone_op()->drag_target(), 0);
    // Bar 0 holds the first key: the drop is refused and the key stays.
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, At(2, kToneY) - QPoint(400, 0));
    EXPECT_EQ(work->GetTone(1)->pos(), 3);
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(ToastText(), "相同位置已存在调号");
    EXPECT_EQ(ToastLevel(), kToastError);

    // The refused drop left the key at bar 3, so `from` still hits it. Bar 1 is free, and this
    // drag goes through as the first step.
    DragLane(from, At(work->BarToTick(1) * 0.1 + 4, kToneY));
    EXPECT_EQ(work->GetTone(1)->pos(), 1);
    EXPECT_EQ(stack()->text(0), "编辑调号(C,D大调)");
}

TEST_F(TempoLanesTest, KeyChosenFromTheMenuReplacesTheText) {
    Paint();
    MoveTo(At(20, kToneY));
    ClickApart(Qt::LeftButton, Qt::NoModifier, At(20, kToneY));
    auto* menu = widget->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->text() == "C大调") {
            action->trigger();
        }
    }
    EXPECT_EQ(work->GetTone(0)->text(), "C大调");
    EXPECT_EQ(stack()->text(0), "编辑调号(C大调)");
    menu->close();
}

// Each value editor confirmed on the value its entry holds leaves the entry and
// adds no step; another value is one step.
TEST_F(TempoLanesTest, AValueEditorConfirmedOnTheHeldValueIsNoStep) {
    work->AddTone(2, QStringLiteral("D大调"));
    work->AddBeat(2, 3, 4);
    AddTempoAt960();
    QString typed_bpm;
    DialogSeams::Get().create_bpm_dialog = [&typed_bpm] {
        auto* dialog = new QDialog();
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* edit = new QLineEdit(dialog);
        // The outer lambda holds `typed_bpm` by reference and this one copies it, so each dialog
        // types the text that was set before its label was clicked.
        QTimer::singleShot(0, dialog, [dialog, edit, typed_bpm] {
            edit->setText(typed_bpm);
            dialog->accept();
        });
        return DialogSeams::BpmDialog{dialog, edit, [] {}};
    };
    // Opens the entry's value editor by its label; a menu is answered with `value`.
    auto edit = [this](QPoint label, const QString& value) {
        Paint();
        MoveTo(label);
        ClickApart(Qt::LeftButton, Qt::NoModifier, label);
        if (auto* menu = widget->findChild<QMenu*>()) {
            for (QAction* action : menu->actions()) {
                if (action->text() == value) {
                    action->trigger();
                }
            }
            // Deleted at once rather than closed, so that the next `findChild` cannot return this
            // old menu.
            delete menu;
        }
    };
    const QPoint key = At(work->BarToTick(2) * 0.1 + 20, kToneY);
    const QPoint signature = At(work->BarToTick(2) * 0.1 + 20, kBeatY);
    const QPoint tempo = At(116, kTempoY);
    typed_bpm = QStringLiteral("100");
    edit(key, QStringLiteral("D大调"));
    edit(signature, QStringLiteral("3/4"));
    // The tempo label opens the dialog and no menu, so the value argument goes unused; the text
    // comes from `typed_bpm`.
    edit(tempo, QString());
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(work->GetTone(1)->text(), QStringLiteral("D大调"));
    EXPECT_EQ(work->GetBeat(1)->numerator(), 3);
    EXPECT_EQ(work->GetTempo(1)->bpm(), 100.0f);

    // The same three clicks with new values must give one step each, which also shows that the
    // first round did reach the editors.
    typed_bpm = QStringLiteral("101");
    edit(key, QStringLiteral("E大调"));
    edit(signature, QStringLiteral("4/4"));
    edit(tempo, QString());
    EXPECT_EQ(stack()->count(), 3);
}

}  // namespace
}  // namespace quorvel::test
