/*
 * Exercises the piano roll's note operations (copy, paste, clone, cut, split, quantize, nudge,
 * breath, lyric entry) over a live view, its controller and a real undo stack. Input arrives as
 * mouse events, keys, menu entries or direct calls to the controller and the clipboard; the checks
 * then read the pattern's notes, the undo texts, the selection and the latest toast. Clipboard,
 * transport, toast and lyric entry are singletons whose state outlives a test, so the fixture sets
 * up what it needs and clears its probes and menus afterwards. Most scenarios start with
 * ShowPattern, then select or seek, because the operations act on the selection and the playhead.
 */
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTextEdit>

#include "../common/toast_watch.h"
#include "piano_roll_fixture.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/common/dialog_seams.h"
#include "view/common/qv_menu.h"
#include "view/common/qv_toast.h"
#include "view/dialog/op_edit_dialog.h"
#include "view/piano/piano_left_widget.h"

namespace quorvel::test {
namespace {

QvClipBoard* Clip() { return Singleton<QvClipBoard>::Instance(); }
AudioControl* Transport() { return Singleton<AudioControl>::Instance(); }

// The latest toast message, after which no toast is left on screen or waiting.
QString ToastText() {
    QvToast* toast = Singleton<QvToast>::Instance();
    auto* close = toast->findChild<QPushButton*>(QStringLiteral("close_bt"));
    if (close == nullptr) {
        return QString();  // the toast builds its form for its first message
    }
    // Closing the toast on screen brings up the next one waiting, so clicking until the queue is
    // empty leaves the newest message showing.
    while (toast->QueuedCount() > 0) {
        close->click();
    }
    // The text is read before the last click closes the toast. An empty string therefore means
    // that nothing was showing, which tests use to check that no message came up.
    const QString text = toast->IsShowing() ? toast->findChild<QLabel*>(QStringLiteral("content_text"))->text() : QString();
    close->click();
    return text;
}

// The note context menu on screen, or null.
QvMenu* OpenMenu() {
    // A popup menu is a top-level window, not a child of the roll's view, so it has to be looked
    // for among the application's windows.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QvMenu*>(widget); menu != nullptr && menu->isVisible()) {
            return menu;
        }
    }
    return nullptr;
}

// Matches the exact visible text and returns null when there is no such entry; a greyed entry is
// still found.
QAction* MenuEntry(QvMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// The roll with keyboard focus, its focus given to the clipboard, and the track
// view's two probes standing in (the copy query needs all three).
class NoteClipTest : public PianoRollTest {
protected:
    void SetUp() override {
        PianoRollTest::SetUp();
        work->set_piano_cells(16);  // a 120-tick grid
        Clip()->SetTrackSelectionProbe([] { return false; });
        Clip()->SetPatternSelectionProbe([] { return false; });
        // Must come after the probes are set and before the events are processed: the focus-in
        // event is what points the clipboard at the notes.
        view()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        Transport()->SetPlayPosition(0.0, true);
        // Called for its side effect: it drops toasts left by an earlier test, which ToastText()
        // would otherwise report in this one.
        ToastText();
    }
    void TearDown() override {
        // A closed menu is no longer visible, so each round finds another open one until none is
        // left. This also covers a test that stopped at a failed assertion with its menu open.
        while (QvMenu* menu = OpenMenu()) {
            menu->close();
        }
        // The probes sit in a singleton, so empty functions replace the lambdas before the next
        // fixture is built.
        Clip()->SetTrackSelectionProbe({});
        Clip()->SetPatternSelectionProbe({});
        PianoRollTest::TearDown();
    }

    // Clears the scene first, so the result does not depend on what a paste or an added note left
    // selected.
    void SelectOnly(std::initializer_list<int> indexes) {
        view()->scene()->clearSelection();
        for (int index : indexes) {
            ItemAt(index)->setSelected(true);
        }
    }
    void Seek(int tick) { Transport()->SetPlayPosition(work->TickToTime(tick), true); }
    // Sorted, so that comparisons do not depend on the order in which the pattern holds its notes.
    QList<int> Starts() const {
        QList<int> starts;
        for (const std::shared_ptr<Note>& note : pattern->notes()) {
            starts.append(note->start());
        }
        std::sort(starts.begin(), starts.end());
        return starts;
    }
    void RightClick(SingNoteItem* item) {
        // Note starts count from the pattern's beginning, so real_pos() is added to get the tick
        // in the song. The press lands 40 ticks inside the note, which must be longer than that to
        // be hit.
        const QPoint point = At(item->note()->start() + 40 + pattern->real_pos(), item->note()->key_index());
        QTest::mousePress(viewport(), Qt::RightButton, Qt::NoModifier, point);
        QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, point);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go to the view itself whether or not it has the focus, which lets a test check that
        // an unfocused roll ignores them.
        QTest::keyClick(view(), static_cast<Qt::Key>(key), modifiers);
    }
    // The latest toast is this refusal, shown as a failure.
    void ExpectRefusal(const char* text) {
        // Reading the text also closes the toast, so the level is asked of the watch and not of
        // the toast widget.
        EXPECT_EQ(ToastText(), QString::fromUtf8(text));
        EXPECT_EQ(toast_watch_.LevelOf(QString::fromUtf8(text)), kToastError) << text;
    }

    // Remembers the level a message was shown with, still available after ToastText() has closed
    // the toast.
    ToastWatch toast_watch_;
};

TEST_F(NoteClipTest, RoadDrawCopyPasteTwoBarsLaterAndStepUp) {
    ChooseTool(kPenTool);
    ShowPattern(0);
    Reveal(1920, 60);
    for (int tick : {0, 480, 960}) {
        // Pressing 10 ticks past the wanted start keeps the point inside the intended grid cell
        // despite pixel rounding.
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, At(tick + 10, 60));
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, At(tick + 10, 60));
    }
    ASSERT_EQ(pattern->notes().size(), 3);
    // The drawn starts are kept as found, because the check after the paste compares the gaps
    // between the notes and not fixed ticks.
    const QList<int> drawn_starts = Starts();
    ChooseTool(kSelectTool);
    // Rubber band from above the first note to below the last.
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, At(-100 + 100, 63));
    // The band runs from tick 0 to 1400 and from key 63 down to 57. It encloses key 60 and reaches
    // into the third note, drawn near tick 960.
    QTest::mouseMove(viewport(), At(1400, 57));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, At(1400, 57));
    ASSERT_EQ(controller()->SelectedNoteItems().size(), 3);

    RightClick(ItemAt(1));
    QvMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    MenuEntry(menu, QStringLiteral("复制"))->trigger();
    // Triggering an action from code does not close its menu. Left open, it could be the one
    // OpenMenu() finds after the next right click.
    menu->close();
    ASSERT_EQ(Clip()->content_type(), kClipNotes);

    // The ruler two bars of 4/4 later.
    Reveal(2400, 60);
    TimeScaleWidget* ruler = view()->time_scale();
    // Ruler and viewport are separate widgets, so the point goes through global coordinates; only
    // its x is used, with y placed just above the ruler's lower edge.
    const QPoint on_ruler = ruler->mapFromGlobal(viewport()->mapToGlobal(At(3840, 60)));
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(on_ruler.x(), ruler->height() - 2));
    // The tick is read back because a pixel click cannot hit 3840 exactly. The tolerance is two
    // pixels' worth of ticks plus one for rounding.
    const int playhead = work->TimeToTick(Transport()->play_pos());
    ASSERT_NEAR(playhead, 3840, 2 / TickPx() + 1);
    RightClick(ItemAt(2));
    menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    MenuEntry(menu, QStringLiteral("粘贴"))->trigger();
    menu->close();
    Key(Qt::Key_Up);

    const QList<int>& drawn = drawn_starts;
    ASSERT_EQ(pattern->notes().size(), 6);
    // The earliest copied note lands on the playhead and the others keep their distance from it.
    // With drawn starts of 0, 480 and 960 and a playhead at 3840, the paste gives 3840, 4320 and
    // 4800.
    EXPECT_EQ(Starts().mid(3), (QList<int>{playhead, drawn[1] - drawn[0] + playhead, drawn[2] - drawn[0] + playhead}));
    QList<int> pasted_keys;
    for (const std::shared_ptr<Note>& note : pattern->notes()) {
        if (note->start() >= playhead) {
            pasted_keys.append(note->key_index());
        }
    }
    // The Up key moved the pasted notes from 60 to 61, which shows that a paste leaves its new
    // notes selected.
    EXPECT_EQ(pasted_keys, (QList<int>{61, 61, 61}));
    ASSERT_GE(stack.count(), 2);
    // Paste and key step are separate undo entries, so the single undo below takes back the step
    // alone: the pasted notes stay, back on key 60.
    EXPECT_EQ(stack.text(stack.count() - 2), QStringLiteral("粘贴音符"));
    EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("音符位置、长度改变"));
    stack.undo();
    for (const std::shared_ptr<Note>& note : pattern->notes()) {
        EXPECT_EQ(note->key_index(), 60);
    }
}

TEST_F(NoteClipTest, UndoAndRedoOfAPasteBringBackItsPatternNotesItemsAndSelection) {
    const std::shared_ptr<SingPattern> pasted_into = ShowPattern(3);
    // The list holds shared pointers, so comparing it later demands the very same note objects in
    // the same order, not merely equal notes.
    const QList<std::shared_ptr<Note>> before = pasted_into->notes();
    SelectOnly({0, 1});
    controller()->CopySelectedNotes();
    Seek(1920);
    controller()->PasteClipboardNotes(false);
    // The copied notes at 0 and 480 keep their gap of 480 when the first is placed at 1920.
    ASSERT_EQ(Starts(), (QList<int>{0, 480, 960, 1920, 2400}));
    const QList<std::shared_ptr<Note>> after = pasted_into->notes();
    const auto selected_starts = [this] {
        QList<int> starts;
        for (NoteEditTarget* item : controller()->SelectedNoteItems()) {
            starts.append(static_cast<SingNoteItem*>(item)->note()->start());
        }
        std::sort(starts.begin(), starts.end());
        return starts;
    };
    EXPECT_EQ(selected_starts(), (QList<int>{1920, 2400}));
    EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("粘贴音符"));

    // Undone while another pattern is shown: the pasted one comes back without
    // the pasted notes, and redone, with the same notes selected again.
    ShowPattern(1, 480, 7680);
    stack.undo();
    EXPECT_EQ(controller()->CurrentPattern(), pasted_into);
    EXPECT_EQ(pasted_into->notes(), before);
    EXPECT_EQ(controller()->items().size(), 3);
    EXPECT_TRUE(selected_starts().isEmpty());

    stack.redo();
    EXPECT_EQ(pasted_into->notes(), after);
    EXPECT_EQ(controller()->items().size(), 5);
    EXPECT_EQ(selected_starts(), (QList<int>{1920, 2400}));
}

TEST_F(NoteClipTest, QuantizeMovesToTheNearerGridLineTheEarlierOnATie) {
    struct Case {
        int start;
        int expected;
    };
    // On the 120-tick grid 539 is 59 past 480 and goes back, 541 is 61 past and goes on to 600,
    // and 540 lies exactly between and takes the earlier line.
    const Case cases[] = {{480 + 59, 480}, {480 + 61, 600}, {480 + 60, 480}, {30, 0}};
    for (const Case& c : cases) {
        ShowPattern(0);
        auto note = std::make_shared<Note>(c.start, 480, 60);
        note->set_validate_state(Note::kValid);
        pattern->AddNote(note);
        // The true selects the new item, which gives the quantize call below something to work on.
        controller()->AddNoteItem(note, true);
        controller()->QuanTizeSelectedNotes();
        EXPECT_EQ(note->start(), c.expected) << c.start;
        EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("量化音符"));
        EXPECT_EQ(ToastText(), QStringLiteral("已对齐选中音符到节拍线"));
    }
}

TEST_F(NoteClipTest, CornerButtonQuantizesTheSelection) {
    ShowPattern(0);
    auto note = std::make_shared<Note>(130, 480, 60);
    note->set_validate_state(Note::kValid);
    pattern->AddNote(note);
    controller()->AddNoteItem(note, true);
    QPushButton* button = view()->left_widget()->quantize_btn();
    EXPECT_EQ(button->size(), QSize(20, 20));
    QTest::mouseClick(button, Qt::LeftButton);
    // 130 is 10 ticks past 120 and 110 short of 240, so it moves back to 120. The note was added
    // without a command, hence the single undo entry.
    EXPECT_EQ(note->start(), 120);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("量化音符"));
}

TEST_F(NoteClipTest, QuantizeOnTheGridPushesNothingButSnapsThePlayhead) {
    ShowPattern(3);
    // The starts 0, 480 and 960 are multiples of 120, so no note has to move and no command is
    // pushed. The playhead at 130 is still pulled to 120.
    SelectOnly({0, 1, 2});
    Seek(130);
    controller()->QuanTizeSelectedNotes();
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(ToastText(), QStringLiteral("音符起始位置全部位于节拍线"));
    EXPECT_EQ(work->TimeToTick(Transport()->play_pos()), 120);

    view()->scene()->clearSelection();
    // With nothing selected the call is refused, and that message differs from the one for notes
    // already on the grid.
    controller()->QuanTizeSelectedNotes();
    ExpectRefusal("不存在选中音符");
}

TEST_F(NoteClipTest, QuantizedNeighboursEachBringTheirWholeCurve) {
    ShowPattern(0);
    // 90 goes to 120 and 570 goes to 600, so both notes move by 30 ticks and stay adjacent.
    for (int start : {90, 570}) {
        auto note = std::make_shared<Note>(start, 480, 60);
        note->set_validate_state(Note::kValid);
        pattern->AddNote(note);
        controller()->AddNoteItem(note, true);
    }
    QList<float>* pitch = pattern->curves()->GetCurve(0);
    // Each note gets a flat pitch of its own over exactly its 480 ticks, so a value found after
    // the move tells which note it came from.
    for (int tick = 90; tick < 570; ++tick) {
        (*pitch)[tick] = 61.0f;
    }
    for (int tick = 570; tick < 1050; ++tick) {
        (*pitch)[tick] = 65.0f;
    }
    // QList shares its data until one side is written to, so this copy keeps the old values when
    // the move changes the curve.
    const QList<float> before = *pitch;
    controller()->QuanTizeSelectedNotes();
    EXPECT_EQ(Starts(), (QList<int>{120, 600}));
    EXPECT_FLOAT_EQ(pitch->at(120), 61.0f);
    EXPECT_FLOAT_EQ(pitch->at(599), 61.0f);
    // The first note's new range, 120 to 599, covers the start of the second one's old range at
    // 570. Moving the curves one after the other in place would overwrite ticks 570 to 599 first,
    // and 61 would turn up here instead of 65.
    EXPECT_FLOAT_EQ(pitch->at(600), 65.0f);
    EXPECT_FLOAT_EQ(pitch->at(1079), 65.0f);
    stack.undo();
    EXPECT_EQ(Starts(), (QList<int>{90, 570}));
    EXPECT_EQ(*pitch, before);
}

TEST_F(NoteClipTest, SplitCutsOnlyStrictlyInsideAndNamesTheStep) {
    ShowPattern(2);
    SelectOnly({0});
    // 0 and 480 are the two edges of the selected note. A cut there would leave a piece of no
    // length, so both are refused and the note count stays at two.
    for (int tick : {0, 480}) {
        Seek(tick);
        Clip()->Split();
        EXPECT_EQ(pattern->notes().size(), 2) << tick;
        ExpectRefusal("操作失败，无经过时间轴音符");
    }
    Seek(200);
    Clip()->Split();
    ASSERT_EQ(pattern->notes().size(), 3);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("分割音符"));
    // The cut at 200 turns 480 ticks into 200 and 280. The second piece gets "-" as its lyric, the
    // sign for a held syllable, so the word is not sung twice.
    EXPECT_EQ(ItemAt(0)->note()->width(), 200);
    EXPECT_EQ(ItemAt(1)->note()->start(), 200);
    EXPECT_EQ(ItemAt(1)->note()->width(), 280);
    EXPECT_EQ(ItemAt(1)->note()->GetLyric(), QStringLiteral("-"));
    stack.undo();
    EXPECT_EQ(pattern->notes().size(), 2);
    EXPECT_EQ(ItemAt(0)->note()->width(), 480);
}

TEST_F(NoteClipTest, EraserDeletesAndCutSplitsWhereTheyPress) {
    ShowPattern(3);
    Reveal(720, 60);
    ChooseTool(kCutTool);
    // Tick 1200 is in the middle of the third note, which runs from 960 to 1440; its second half
    // becomes the item at index 3.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, At(1200, 60));
    ASSERT_EQ(pattern->notes().size(), 4);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("分割音符"));
    const int cut = ItemAt(3)->note()->start();
    // A click only has pixel precision, so the cut may be off by one pixel's worth of ticks plus
    // one for rounding. Later checks use the tick actually found.
    EXPECT_NEAR(cut, 1200, 1 / TickPx() + 1);
    EXPECT_EQ(ItemAt(2)->note()->width(), cut - 960);

    ChooseTool(kEraserTool);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, At(240, 60));
    QApplication::processEvents();
    EXPECT_EQ(Starts(), (QList<int>{480, 960, cut}));
    EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("删除音符"));
}

// With snapping on, the cut still falls where the press is: between grid lines,
// and inside the first grid cell of a note that starts off the grid. The playhead
// stays at the cut after the release, so a second split cuts there again.
TEST_F(NoteClipTest, CutSplitsAtThePressNotAtTheGrid) {
    struct Case {
        int note_start;
        int press;
    };
    // Grid lines near the presses are 1200 and 1320, then 960 and 1080. Snapping would move the
    // first cut from 1250 to 1200, and 1050 to 1080, or to 960, which is outside a note starting
    // at 1010.
    for (const Case& c : {Case{960, 1250}, Case{1010, 1050}}) {
        SCOPED_TRACE(c.press);
        ASSERT_TRUE(work->is_open_adsorb());
        ShowPattern(3);
        // The start is changed directly on the note, without a command, so the pattern is
        // announced again for the roll to lay out its items at the new place.
        pattern->notes().last()->set_start(c.note_start);
        emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, pattern);
        Reveal(c.press, 60);
        ChooseTool(kCutTool);
        // The stack keeps its entries from the first case, so the second is measured against the
        // count at its own start.
        const int undo_count = stack.count();
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, At(c.press, 60));
        ASSERT_EQ(pattern->notes().size(), 4);
        ASSERT_EQ(stack.count(), undo_count + 1);
        const int cut = ItemAt(3)->note()->start();
        EXPECT_NEAR(cut, c.press, 1 / TickPx() + 1);
        EXPECT_EQ(ItemAt(2)->note()->start(), c.note_start);
        EXPECT_EQ(ItemAt(2)->note()->width(), cut - c.note_start);
        // The two pieces add up to the original 480: a cut at 1250 in the note at 960 leaves 290
        // before it and 190 after.
        EXPECT_EQ(ItemAt(3)->note()->width(), c.note_start + 480 - cut);
        EXPECT_EQ(ToastText(), QString());
        EXPECT_EQ(work->TimeToTick(Transport()->play_pos()), cut);
    }
}

TEST_F(NoteClipTest, FocusRoutesTheClipboardToTheRoll) {
    ShowPattern(3);
    SelectOnly({0});
    Clip()->Copy();
    EXPECT_TRUE(Clip()->CanPaste());
    // The clip still holds notes, but paste needs the focus type to match the content, so it is
    // unavailable while patterns have the focus.
    Clip()->set_focus_type(kClipPatterns);
    EXPECT_FALSE(Clip()->CanPaste());
    Clip()->set_focus_type(kClipNone);
    // With no focus type, selecting everything reaches nobody and the single selected note stays
    // the only one.
    Clip()->SelectAll();
    EXPECT_EQ(controller()->SelectedNoteItems().size(), 1);
    // Setting the focus on a widget that already has it sends no focus event, so it is cleared
    // first; the new focus-in event sets the clipboard back to notes.
    view()->clearFocus();
    view()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(Clip()->focus_type(), kClipNotes);
    Clip()->SelectAll();
    EXPECT_EQ(controller()->SelectedNoteItems().size(), 3);
    Clip()->Delete();
    EXPECT_TRUE(pattern->notes().isEmpty());
    EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("删除音符"));
    stack.undo();
    EXPECT_EQ(pattern->notes().size(), 3);
}

TEST_F(NoteClipTest, CutCloneAndRefusedPaste) {
    ShowPattern(2);
    SelectOnly({1});
    Clip()->Copy();
    SelectOnly({0, 1});
    // Clones go right behind the selection: notes at 0 and 480 end at 960, so their copies start
    // at 960 and 1440.
    Clip()->Clone();
    ASSERT_EQ(pattern->notes().size(), 4);
    EXPECT_EQ(Starts(), (QList<int>{0, 480, 960, 1440}));
    // The clip still holds the one note copied before the clone.
    ASSERT_EQ(Clip()->content_type(), kClipNotes);
    const auto& held = std::get<NoteClip>(Clip()->content()).notes;
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first()->start(), 480);
    EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("克隆音符"));

    SelectOnly({3});
    Clip()->Cut();
    EXPECT_EQ(pattern->notes().size(), 3);
    EXPECT_EQ(Clip()->content_type(), kClipNotes);
    // One tick past the pattern's length there is nothing to paste into, so the paste is refused
    // and the count stays at three.
    Seek(pattern->real_dur() + 1);
    Clip()->Paste();
    EXPECT_EQ(pattern->notes().size(), 3);
    ExpectRefusal("粘贴失败，不能在此处进行操作");
}

TEST_F(NoteClipTest, BreathNeedsRoomAndRemovalStoresMinusOne) {
    // At 120 bpm a second is 960 ticks.
    auto lone_note_at = [this](int start) {
        ShowPattern(0);
        auto note = std::make_shared<Note>(start, 480, 60);
        note->set_validate_state(Note::kValid);
        pattern->AddNote(note);
        controller()->AddNoteItem(note, false);
        // The item is added unselected and handed over directly, so this path does not depend on
        // the selection.
        controller()->ToggleBreath(controller()->ItemOf(note.get()));
        return note;
    };
    // A note at tick 0 has no space in front of it, so the breath is refused and nothing is
    // pushed.
    lone_note_at(0);
    ExpectRefusal("无法在此处插入呼吸");
    EXPECT_EQ(stack.count(), 0);
    // The 192 ticks in front of the note are fewer than a full breath takes, so the breath fills
    // the whole gap.
    EXPECT_EQ(lone_note_at(192)->SpLen(), 192);
    EXPECT_EQ(stack.text(stack.count() - 1), QStringLiteral("修改呼吸"));

    const std::shared_ptr<Note> far = lone_note_at(9600);
    // With plenty of room the breath stops at 288 ticks, which at 960 ticks a second is 0.3
    // seconds.
    EXPECT_EQ(far->SpLen(), 288);
    controller()->ToggleBreath(controller()->ItemOf(far.get()));
    // A second toggle removes the breath by storing -1 as the user's length rather than 0.
    EXPECT_EQ(far->user_sp_len(), -1);
}

TEST_F(NoteClipTest, ShortcutsNeedFocusSelectionAndNoLyricEntry) {
    ShowPattern(3);
    SelectOnly({0, 1});
    view()->clearFocus();
    QApplication::processEvents();
    Key(Qt::Key_Up);
    EXPECT_EQ(ItemAt(0)->note()->key_index(), 60);

    view()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    Key(Qt::Key_V);  // two selected: no breath
    EXPECT_EQ(stack.count(), 0);
    // Shift turns the single key step into an octave, 60 to 72, and the unselected third note
    // stays where it is.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(ItemAt(0)->note()->key_index(), 72);
    EXPECT_EQ(ItemAt(2)->note()->key_index(), 60);

    EditWordManager* lyric_entry = Singleton<EditWordManager>::Instance();
    // Entry mode is switched on without a label being edited, so a null current item after Return
    // shows that the key opened nothing.
    lyric_entry->SetEditMode(true);
    Key(Qt::Key_Return);
    EXPECT_EQ(lyric_entry->current_item(), nullptr);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(ItemAt(0)->note()->key_index(), 72);
    lyric_entry->SetEditMode(false);

    SelectOnly({0});
    // With one note selected, Right passes the selection on to the next note. With two selected,
    // as in the rhythm-rap test, the same key moves the notes by a grid cell.
    Key(Qt::Key_Right);
    EXPECT_TRUE(ItemAt(1)->isSelected());
    EXPECT_FALSE(ItemAt(0)->isSelected());
    // The main Return and the keypad's Enter are different key codes, and both must open the lyric
    // of the selected note.
    for (int enter : {Qt::Key_Return, Qt::Key_Enter}) {
        Key(enter);
        EXPECT_EQ(lyric_entry->current_item(), ItemAt(1)->lyric_label()) << enter;
        // Ending the entry and returning the focus to the view gives the second key the same
        // starting point as the first.
        lyric_entry->SetEditMode(false);
        view()->setFocus(Qt::OtherFocusReason);
    }
}

TEST_F(NoteClipTest, ClipboardKeysLeaveTheNotesAloneWhileALyricIsTyped) {
    ShowPattern(3);
    SelectOnly({1});
    Seek(720);  // inside the selected note: a split could cut it
    // The edit menu's keys live on the window, as in the editor.
    QAction clone_key;
    clone_key.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QObject::connect(&clone_key, &QAction::triggered, Clip(), &QvClipBoard::Clone);
    view()->window()->addAction(&clone_key);
    QSignalSpy refreshes(Clip(), &QvClipBoard::RefreshOperateCanUse);

    Key(Qt::Key_Return);
    EditWordManager* lyric_entry = Singleton<EditWordManager>::Instance();
    ASSERT_TRUE(lyric_entry->IsEditMode());
    EXPECT_GE(refreshes.count(), 1);  // the edit menu greys its note entries
    EXPECT_FALSE(Clip()->CanCopy());
    EXPECT_FALSE(Clip()->CanSplit());
    // The key goes to whichever widget has the focus, here the lyric entry, because that is where
    // a user's Ctrl+D would arrive during typing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
    Clip()->Split();
    Clip()->Delete();
    Clip()->Cut();
    EXPECT_EQ(pattern->notes().size(), 3);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(lyric_entry->current_item(), ItemAt(1)->lyric_label());

    lyric_entry->SetEditMode(false);
    view()->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(Clip()->CanCopy());
    // The same key clones once the entry is over, so it was the entry mode that held it back
    // before, not a shortcut left unconnected.
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(pattern->notes().size(), 4);
    view()->window()->removeAction(&clone_key);
}

TEST_F(NoteClipTest, KeyStepsOnRhythmRapNotesChangeNothingAndPushNothing) {
    // Rhythm-rap notes sit on the key's reference row: a key step would shift
    // only hidden keys and the pitch curve under them.
    ShowPattern(2, 480, 0, SingPattern::kRapRhythm);
    (*pattern->curves()->GetCurve(0))[100] = 60.5f;
    SelectOnly({0, 1});
    Key(Qt::Key_Up);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    controller()->NudgeSelectedNotes(0, 12, true);  // the menu's "升八度"
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(ItemAt(0)->note()->key_index(), 60);
    EXPECT_EQ(ItemAt(1)->note()->key_index(), 60);
    EXPECT_FLOAT_EQ(pattern->curves()->GetCurve(0)->at(100), 60.5f);
    Key(Qt::Key_Right);  // the grid-cell move still moves
    // The two earlier key steps and the octave call left the stack empty, so this one entry is the
    // move from 0 and 480 to 120 and 600.
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(Starts(), (QList<int>{120, 600}));

    ShowPattern(1, 480, 0, SingPattern::kRapFree);  // rhythm and pitch: keys count
    SelectOnly({0});
    Key(Qt::Key_Up);
    EXPECT_EQ(ItemAt(0)->note()->key_index(), 61);
}

TEST_F(NoteClipTest, OctaveUpStopsWhereTheHighestKeyReaches127) {
    ShowPattern(2);
    ItemAt(1)->note()->set_key_index(120);
    SelectOnly({0, 1});
    controller()->NudgeSelectedNotes(0, 12, true);
    // A full octave would take 120 to 132, so the whole step shrinks to 7: 60 becomes 67 and 120
    // becomes 127. The notes keep the interval between them.
    EXPECT_EQ(ItemAt(0)->note()->key_index(), 67);
    EXPECT_EQ(ItemAt(1)->note()->key_index(), 127);
}

TEST_F(NoteClipTest, QuantizeKeyFollowsRecordingAndTheOnScreenKeyboard) {
    ShowPattern(1);
    QShortcut* quantize = nullptr;
    // The shortcut has no accessor here, so it is found among the view's children by its key.
    for (QShortcut* shortcut : view()->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::Key_K)) {
            quantize = shortcut;
        }
    }
    ASSERT_NE(quantize, nullptr);
    // Either condition alone must disable the key, so each is tried with the other off. The state
    // is set before the signal goes out, so that a listener finds the new value when it looks.
    Transport()->SetKeyboardPianoShown(true);
    emit Transport()->MidiRecordStatus(AudioControl::kKeyboardPianoToggled);
    EXPECT_FALSE(quantize->isEnabled());
    Transport()->SetKeyboardPianoShown(false);
    Transport()->set_recording(true);
    emit Transport()->MidiRecordStatus(AudioControl::kKeyboardPianoToggled);
    EXPECT_FALSE(quantize->isEnabled());
    Transport()->set_recording(false);
    emit Transport()->MidiRecordStatus(AudioControl::kKeyboardPianoToggled);
    EXPECT_TRUE(quantize->isEnabled());
}

TEST_F(NoteClipTest, NoteMenuShowsBreathForOneNoteAndPasteOnlyForNotes) {
    ShowPattern(3);
    // The clipboard is shared between tests, so this displaces notes copied earlier; paste should
    // then be listed but greyed.
    Clip()->CopyPatterns({});
    SelectOnly({0, 1});
    RightClick(ItemAt(0));
    QvMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // For two selected notes the breath entry is absent from the menu, not just disabled.
    EXPECT_EQ(MenuEntry(menu, QStringLiteral("添加呼吸")), nullptr);
    EXPECT_FALSE(MenuEntry(menu, QStringLiteral("粘贴"))->isEnabled());
    menu->close();
    QApplication::processEvents();

    SelectOnly({2});
    RightClick(ItemAt(2));
    menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(MenuEntry(menu, QStringLiteral("添加呼吸")), nullptr);
}

TEST_F(NoteClipTest, LyricDialogFromTheThirdNote) {
    ShowPattern(4);
    const QStringList lyrics = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")};
    for (int i = 0; i < 4; ++i) {
        ItemAt(i)->note()->set_lyric(lyrics[i]);
    }
    SelectOnly({2});
    RightClick(ItemAt(2));
    QvMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    MenuEntry(menu, QStringLiteral("由此编辑歌词"))->trigger();
    menu->close();
    auto* dialog = view()->findChild<OpEditDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->op_title()->text(), QStringLiteral("由此编辑歌词"));
    EXPECT_EQ(dialog->hint_label()->text(), QStringLiteral("注：“-”表示延音"));
    EXPECT_EQ(dialog->content_line_edit()->toPlainText(), pattern->LyricsText(2, true));
    // Equal minimum and maximum sizes mean that the dialog cannot be resized.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());

    dialog->content_line_edit()->setPlainText(QString());
    QTest::mouseClick(dialog->confirm_bt(), Qt::LeftButton);
    ExpectRefusal("输入为空");
    EXPECT_EQ(stack.count(), 0);
    // A widget given to deleteLater() goes away only when its deferred delete event is handled.
    // Forcing that here keeps the findChild below from returning the first dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    controller()->OpenLyricDialog(QStringLiteral("由此编辑歌词"), 2);
    dialog = view()->findChild<OpEditDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The lyrics are one row: Return confirms them.
    dialog->content_line_edit()->setPlainText(QStringLiteral("你好"));
    QTest::keyClick(dialog->content_line_edit(), Qt::Key_Return);
    // The characters are dealt out one per note from index 2 on; the note before it keeps its
    // lyric, and both changes share one undo step.
    EXPECT_EQ(ItemAt(2)->note()->GetLyric(), QStringLiteral("你"));
    EXPECT_EQ(ItemAt(3)->note()->GetLyric(), QStringLiteral("好"));
    EXPECT_EQ(ItemAt(1)->note()->GetLyric(), QStringLiteral("二"));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("音符歌词修改"));
}

// The piano roll sits below the dialogs: it asks the text-entry seam, and what the
// entry confirms becomes the lyrics.
TEST_F(NoteClipTest, TheLyricDialogOpensThroughTheTextEntrySeam) {
    ShowPattern(2);
    ItemAt(0)->note()->set_lyric(QStringLiteral("一"));
    ItemAt(1)->note()->set_lyric(QStringLiteral("二"));
    QWidget* asked_over = nullptr;
    DialogSeams::TextEntry asked;
    std::function<void(const QString&)> confirm;
    // The seam only stores what it is given and opens nothing, so the test can look at the request
    // first and confirm it later.
    DialogSeams::Get().edit_text = [&](QWidget* parent, const DialogSeams::TextEntry& entry,
                                       std::function<void(const QString&)> confirmed) {
        asked_over = parent;
        asked = entry;
        confirm = std::move(confirmed);
    };
    controller()->OpenLyricDialog(QStringLiteral("由此编辑歌词"), 0);
    // The lambda refers to locals of this test, so the default seam is restored as soon as the
    // call has been captured.
    DialogSeams::Reset();
    EXPECT_EQ(view()->findChild<OpEditDialog*>(), nullptr);
    EXPECT_EQ(asked_over, view());
    EXPECT_EQ(asked.title, QStringLiteral("由此编辑歌词"));
    EXPECT_EQ(asked.hint, QStringLiteral("注：“-”表示延音"));
    // The offered text joins the lyrics from the given index to the end, here from the first note.
    EXPECT_EQ(asked.content, std::optional<QString>(QStringLiteral("一二")));
    // Calling an empty std::function throws, so the test stops here if the seam was never reached.
    ASSERT_TRUE(confirm);
    confirm(QStringLiteral("你好"));
    EXPECT_EQ(ItemAt(0)->note()->GetLyric(), QStringLiteral("你"));
    EXPECT_EQ(ItemAt(1)->note()->GetLyric(), QStringLiteral("好"));
}

}  // namespace
}  // namespace quorvel::test
