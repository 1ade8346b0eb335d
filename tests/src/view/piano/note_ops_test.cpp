#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QTest>

#include "piano_edit_fixture.h"

namespace quorvel::test {
namespace {

class NoteOpsTest : public PianoEditTest {
protected:
    // Notes at the given starts, 100 ticks long, key 60; all selected.
    void MakeNotes(const QList<int>& starts, int key = 60) {
        MakePattern(0);
        for (int start : starts) {
            auto note = std::make_shared<Note>(start, 100, key);
            pattern->AddNote(note);
            host->AddNoteItem(note, true);
        }
    }
    QList<int> Starts() const {
        QList<int> starts;
        for (const auto& note : pattern->notes()) {
            starts.append(note->start());
        }
        return starts;
    }
    void Commit(bool move_params = true) { host->CommitNoteEdits(move_params, false, nullptr, true); }

    // A mouse event at a scene point, pressed at another.
    static std::unique_ptr<QGraphicsSceneMouseEvent> MouseAt(QPointF scene_pos, QPointF press_pos = {}) {
        auto event = std::make_unique<QGraphicsSceneMouseEvent>(QEvent::GraphicsSceneMouseMove);
        event->setScenePos(scene_pos);
        event->setButtonDownScenePos(Qt::LeftButton, press_pos);
        return event;
    }
    double Px() const { return host->x_axis()->UnitPixels(); }
    // The scene x inside the tick's pixel column, clear of rounding at its edge.
    double X(int tick) const { return (tick + 0.5) * Px(); }
    double Row() const { return host->y_axis()->UnitPixels(); }
};

TEST_F(NoteOpsTest, MoveSelectedSnapsTheGroupByItsNearestGridPosition) {
    work->set_piano_cells(16);  // 120 ticks
    work->set_is_open_adsorb(true);
    const struct {
        QList<int> starts;
        int tick_delta;
        bool snap;
        QList<int> expected;
    } cases[] = {
        {{50, 130}, 100, true, {40, 120}},    // the second note decides: −10
        {{200, 300}, -500, true, {0, 100}},   // the group stops at the pattern start
        {{200, 300}, -250, false, {0, 50}},   // unsnapped, each note clamps alone
    };
    for (const auto& c : cases) {
        MakeNotes(c.starts);
        NoteMoveOp(host.get()).MoveSelected(c.tick_delta, 0, c.snap);
        Commit();
        EXPECT_EQ(Starts(), c.expected) << c.tick_delta;
    }
}

TEST_F(NoteOpsTest, KeysStayInRangeAndKeepTheirDistances) {
    work->set_is_open_adsorb(true);
    MakeNotes({0, 200});
    pattern->notes().at(1)->set_key_index(125);
    NoteMoveOp(host.get()).MoveSelected(0, 5, true);
    Commit();
    EXPECT_EQ(pattern->notes().at(0)->key_index(), 62);
    EXPECT_EQ(pattern->notes().at(1)->key_index(), 127);

    NoteMoveOp(host.get()).MoveSelected(0, 1, true);
    Commit();
    EXPECT_EQ(pattern->notes().at(0)->key_index(), 62);
}

TEST_F(NoteOpsTest, RapRhythmDragNeverChangesKeys) {
    MakePattern(0, SingPattern::kRapRhythm);
    auto note = std::make_shared<Note>(0, 480, 60);
    pattern->AddNote(note);
    host->AddNoteItem(note, true);
    NoteMoveOp(host.get()).DragTo(MouseAt(QPointF(0, 10 * Row()), QPointF(0, 67 * Row())).get(), host->ItemAt(0));
    Commit();
    EXPECT_EQ(note->key_index(), 60);
}

TEST_F(NoteOpsTest, EdgeDragsKeepAMinimumLengthAndThePatternStart) {
    work->set_is_open_adsorb(false);
    MakeNotes({1000, 2000});
    const std::shared_ptr<Note> first = pattern->notes().at(0);
    const std::shared_ptr<Note> second = pattern->notes().at(1);
    first->set_width(400);
    second->set_width(20);
    // Right edge of the long note pulled 10 ticks left: the short note would be 10.
    NoteResizeOp resize(host.get());
    resize.DragEnd(MouseAt(QPointF(X(1400 - 10), 0)).get(), host->ItemAt(0));
    Commit(false);
    EXPECT_EQ(first->width(), 390);
    EXPECT_EQ(second->width(), 20);

    // The second note's left edge dragged 1500 ticks left: the first note would
    // start before 0 and stays; the second keeps its end.
    resize.DragStart(MouseAt(QPointF(X(2000 - 1500), 0)).get(), host->ItemAt(1));
    Commit(false);
    EXPECT_EQ(first->start(), 1000);
    EXPECT_EQ(second->start(), 500);
    EXPECT_EQ(second->NoteEndTick(), 2020);
}

TEST_F(NoteOpsTest, HandlesAreCappedBySecondsAndNeverBelowOneTick) {
    MakeNotes({4800, 9600});
    NoteResizeOp resize(host.get());
    // Two seconds left of the note start at 120 bpm: capped at 0.8 s = 768 ticks.
    resize.DragBreath(MouseAt(QPointF(X(4800 - 1920), 0)).get(), host->ItemAt(0));
    EXPECT_EQ(host->SelectedNoteItems().size(), 1);
    EXPECT_EQ(host->ItemAt(0)->edit_copy().breath_len, 768);
    resize.DragConsonant(MouseAt(QPointF(0, 0)).get(), host->ItemAt(0));
    EXPECT_EQ(host->ItemAt(0)->edit_copy().consonant_len, 960);
    resize.DragConsonant(MouseAt(QPointF(X(4900), 0)).get(), host->ItemAt(0));
    EXPECT_EQ(host->ItemAt(0)->edit_copy().consonant_len, 1);
    Commit(false);
    EXPECT_EQ(pattern->notes().at(0)->user_consonant_len(), 1);
    EXPECT_EQ(pattern->notes().at(0)->user_sp_len(), 768);
}

// Dragging an automatic consonant or breath and undoing gives the note back to
// the automatic lengths, as a save before the drag holds them.
TEST_F(NoteOpsTest, UndoingAHandleDragRestoresTheAutomaticLengths) {
    MakeNotes({4800, 9600});
    const std::shared_ptr<Note> note = pattern->notes().at(0);
    note->set_consonant_len(30);
    note->set_sp_len(480);
    NoteResizeOp resize(host.get());
    resize.DragBreath(MouseAt(QPointF(X(4800 - 200), 0)).get(), host->ItemAt(0));
    resize.DragConsonant(MouseAt(QPointF(X(4800 - 60), 0)).get(), host->ItemAt(0));
    Commit(false);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(note->user_sp_len(), 200);
    EXPECT_EQ(note->user_consonant_len(), 60);
    stack.undo();
    EXPECT_EQ(note->user_sp_len(), 0);
    EXPECT_EQ(note->user_consonant_len(), 0);
    EXPECT_EQ(note->SpLen(), 480);
    EXPECT_EQ(note->ConsonantLen(), 30);
    stack.redo();
    EXPECT_EQ(note->SpLen(), 200);
    EXPECT_EQ(note->ConsonantLen(), 60);
}

// The person's road through lyric entry and a drag, on a shown view.
TEST_F(NoteOpsTest, LyricsPronunciationAndADragUndoAsThreeSteps) {
    work->set_is_open_adsorb(true);
    MakePattern(10);
    host->view().resize(1200, 600);
    host->view().show();
    host->view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host->view()));
    EditWordManager* manager = Singleton<EditWordManager>::Instance();

    manager->SetEditMode(true);
    manager->SetEditItem(host->ItemAt(0)->lyric_label());
    TypeText(manager->editor(), QStringLiteral("天地人和"));
    QTest::keyClick(manager->editor(), Qt::Key_Tab);
    const QPointF pinyin_box = host->ItemAt(3)->pinyin_label()->mapToScene(QPointF(5, 5));
    EXPECT_TRUE(manager->RouteEditModePress(&host->scene(), pinyin_box));
    QTest::keyClicks(manager->editor(), QStringLiteral("huo"));
    QTest::keyClick(manager->editor(), Qt::Key_Return);
    EXPECT_FALSE(manager->IsEditMode());

    FakeNoteItem* third = host->ItemAt(2);
    host->scene().clearSelection();
    third->setSelected(true);
    const QPointF press(third->scenePos() + QPointF(2, Row() / 2));
    const QPointF drop = press + QPointF(2 * 240 * Px(), -Row());
    NoteMoveOp(host.get()).DragTo(MouseAt(drop, press).get(), third);
    Commit();

    EXPECT_EQ(Lyrics().mid(0, 5), QStringList({"天", "地", "人", "和", "啦"}));
    EXPECT_EQ(pattern->notes().at(3)->pronouncing(), "huo");
    EXPECT_EQ(third->note()->start(), 960 + 480);
    EXPECT_EQ(third->note()->key_index(), 61);
    ASSERT_EQ(stack.count(), 3);

    stack.undo();
    EXPECT_EQ(third->note()->start(), 960);
    EXPECT_EQ(third->note()->key_index(), 60);
    EXPECT_EQ(pattern->notes().at(3)->pronouncing(), "huo");
    EXPECT_EQ(stack.index(), 2);
}

}  // namespace
}  // namespace quorvel::test
