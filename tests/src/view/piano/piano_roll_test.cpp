#include <QAction>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUndoCommand>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

#include "note_edit_fakes.h"
#include "piano_roll_fixture.h"

namespace quorvel::test {
namespace {

// A step of another editor, as the undo stack runs it.
class FunctionCommand : public QUndoCommand {
public:
    FunctionCommand(std::function<void()> redo, std::function<void()> undo)
        : redo_(std::move(redo)), undo_(std::move(undo)) {}
    void redo() override { redo_(); }
    void undo() override { undo_(); }

private:
    std::function<void()> redo_;
    std::function<void()> undo_;
};

class PenDrawingTest : public PianoRollTest {
protected:
    void SetUp() override {
        PianoRollTest::SetUp();
        ChooseTool(kPenTool);
    }
    void Draw(int tick, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Reveal(tick, key);
        const QPoint point = At(tick, key);
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, point);
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, point);
    }
};

TEST_F(PenDrawingTest, PressOnEmptySpaceDrawsOneSnappedCellWithDefaultLyric) {
    ShowPattern(0);
    Draw(1000, 62);
    ASSERT_EQ(pattern->notes().size(), 1);
    const std::shared_ptr<Note>& note = pattern->notes().first();
    EXPECT_EQ(note->start(), 960);
    EXPECT_EQ(note->width(), 240);
    EXPECT_EQ(note->key_index(), 62);
    EXPECT_EQ(note->GetLyric(), QStringLiteral("啦"));
    EXPECT_EQ(note->pronouncing(), QStringLiteral("la"));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("添加音符"));
    EXPECT_EQ(work->TimeToTick(Singleton<AudioControl>::Instance()->play_pos()), 960);
    EXPECT_EQ(controller()->items().size(), 1);
    EXPECT_FALSE(controller()->scene()->is_drawing());
}

TEST_F(PenDrawingTest, OnlyPressesInsideTheContentRangeDraw) {
    ShowPattern(0);
    pattern->set_real_dur(4800);
    controller()->x_axis()->set_scale_factor(20.0);  // 2 px per tick
    Draw(4801, 60);
    EXPECT_TRUE(pattern->notes().isEmpty());
    Draw(4800, 60);
    EXPECT_EQ(pattern->notes().size(), 1);
}

TEST_F(PenDrawingTest, PatternOffTheGridNeverGetsANoteBeforeItsStart) {
    ShowPattern(0, 480, 1000);
    Draw(1010, 60);
    ASSERT_EQ(pattern->notes().size(), 1);
    EXPECT_EQ(pattern->notes().first()->start(), 0);
}

TEST_F(PenDrawingTest, CtrlDrawsUnsnappedButAtLeastOneCell) {
    ShowPattern(0);
    Reveal(1000, 60);
    const QPoint from = At(1010, 60);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::ControlModifier, from);
    QTest::mouseMove(viewport(), At(1100, 60));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::ControlModifier, At(1100, 60));
    ASSERT_EQ(pattern->notes().size(), 1);
    const std::shared_ptr<Note>& note = pattern->notes().first();
    EXPECT_NEAR(note->start(), 1010, 10);
    EXPECT_NE(note->start() % 240, 0);
    EXPECT_EQ(note->width(), 240);
}

TEST_F(PenDrawingTest, DraggingRightGrowsTheNoteInWholeCells) {
    ShowPattern(0);
    Reveal(1000, 60);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, At(1000, 60));
    QMouseEvent move(QEvent::MouseMove, At(1700, 60), viewport()->mapToGlobal(At(1700, 60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &move);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, At(1700, 60));
    ASSERT_EQ(pattern->notes().size(), 1);
    EXPECT_EQ(pattern->notes().first()->width(), 1680 - 960);
}

TEST_F(PenDrawingTest, RhythmRapNotesTakeTheKeysReferencePitch) {
    work->AddTone(std::make_shared<Tone>(0, QStringLiteral("A大调")));
    ShowPattern(0, 480, 0, SingPattern::kRapRhythm);
    Draw(1000, 70);
    ASSERT_EQ(pattern->notes().size(), 1);
    EXPECT_EQ(pattern->notes().first()->rap_base_pitch(), 57);
    EXPECT_EQ(ItemAt(0)->EditPitch(), 57);
    EXPECT_DOUBLE_EQ(ItemAt(0)->y(), (127 - 57) * RowPx());
}

// The road: three notes drawn, the first double-clicked, three syllables typed.
TEST_F(PenDrawingTest, DrawnNotesTakeTypedLyricsAsOneUndoStep) {
    ShowPattern(0);
    for (const int tick : {0, 480, 960}) {
        Draw(tick + 10, 60);
    }
    ASSERT_EQ(pattern->notes().size(), 3);
    const QPoint first = At(100, 60);
    Reveal(100, 60);
    QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, At(100, 60));
    EditWordManager* entry = Singleton<EditWordManager>::Instance();
    ASSERT_TRUE(entry->IsEditMode());
    QLineEdit* editor = entry->editor();
    ASSERT_TRUE(editor->isVisible());
    editor->setFocus();
    TypeText(editor, QStringLiteral("你好啊"));
    QTest::keyClick(editor, Qt::Key_Return);
    QStringList lyrics;
    QStringList sounds;
    for (const auto& note : pattern->notes()) {
        lyrics << note->GetLyric();
        sounds << note->pronouncing();
    }
    EXPECT_EQ(lyrics, (QStringList{"你", "好", "啊"}));
    EXPECT_EQ(sounds, (QStringList{"ni", "hao", "a"}));
    EXPECT_EQ(stack.count(), 4);
    stack.undo();
    EXPECT_EQ(stack.index(), 3);
    ASSERT_EQ(pattern->notes().size(), 3);
    for (const auto& note : pattern->notes()) {
        EXPECT_EQ(note->GetLyric(), QStringLiteral("啦"));
    }
    Q_UNUSED(first);
}


// The note being lettered goes away under the editor: by a real undo of its
// drawing, or with its pattern switched out. Entry ends without typing into it.
TEST_F(PenDrawingTest, LyricEntryEndsWhenItsNoteGoesAway) {
    EditWordManager* entry = Singleton<EditWordManager>::Instance();
    for (const bool by_undo : {true, false}) {
        ShowPattern(0);
        Draw(10, 60);
        Draw(490, 60);
        ASSERT_EQ(pattern->notes().size(), 2);
        Reveal(500, 60);
        QTest::mouseDClick(viewport(), Qt::LeftButton, Qt::NoModifier, At(600, 60));
        ASSERT_EQ(entry->current_item(), ItemAt(1)->lyric_label());
        TypeText(entry->editor(), QStringLiteral("你好"));
        const int steps = stack.count();

        if (by_undo) {
            stack.undo();
            ASSERT_EQ(pattern->notes().size(), 1);
        } else {
            emit Singleton<PianoModuleService>::Instance()->SwitchPattern(nullptr, nullptr);
        }
        EXPECT_EQ(entry->current_item(), nullptr) << by_undo;
        QCoreApplication::processEvents();
        EXPECT_FALSE(entry->IsEditMode()) << by_undo;
        entry->SetEditMode(false);
        // Nothing typed was pushed: the undone drawing can still be redone.
        EXPECT_EQ(stack.count(), steps) << by_undo;
        EXPECT_EQ(stack.index(), by_undo ? steps - 1 : steps) << by_undo;
        EXPECT_EQ(pattern->notes().first()->GetLyric(), QStringLiteral("啦")) << by_undo;
    }
}


// --- Note items ---

TEST_F(PianoRollTest, LyricShowsFromEighteenPixelsOrDuringLyricEntry) {
    ShowPattern(2, 180);
    controller()->x_axis()->set_scale_factor(1.0);
    pattern->notes().at(0)->set_width(170);  // 17 px
    controller()->UpdateNoteItem(pattern->notes().at(0));
    EXPECT_FALSE(ItemAt(0)->IsLyricShown());
    EXPECT_TRUE(ItemAt(1)->IsLyricShown());  // 18 px
    // Outside lyric entry a note is one item: a paste of thousands makes no labels.
    EXPECT_TRUE(ItemAt(1)->childItems().isEmpty());
    Singleton<EditWordManager>::Instance()->SetEditMode(true);
    EXPECT_EQ(ItemAt(0)->childItems().size(), 2);
    EXPECT_TRUE(ItemAt(0)->IsLyricShown());
    EXPECT_TRUE(ItemAt(0)->lyric_label()->isVisible());
    EXPECT_TRUE(ItemAt(0)->pinyin_label()->isVisible());
}

// A note at the roll's visible top keeps its pinyin in view: the label goes
// below it, and back above once the roll scrolls so there is room.
TEST_F(PianoRollTest, TopNotePinyinStaysInsideTheVisibleRoll) {
    ShowPattern(1);
    Singleton<EditWordManager>::Instance()->SetEditMode(true);
    const auto label_top = [this] { return ItemAt(0)->pinyin_label()->sceneBoundingRect().top(); };
    const auto visible_top = [this] { return MapViewYToScene(view(), 0); };

    Reveal(240, 60);
    EXPECT_LT(ItemAt(0)->pinyin_label()->y(), 0.0);  // room above: the label is over the note
    EXPECT_GE(label_top(), visible_top());

    pattern->notes().first()->set_key_index(127);
    controller()->UpdateNoteItem(pattern->notes().first());
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->minimum());
    EXPECT_GT(ItemAt(0)->pinyin_label()->y(), 0.0);
    EXPECT_GE(label_top(), visible_top());

    // Scrolled so that a key-60 note sits at the visible top: below again; then room above.
    pattern->notes().first()->set_key_index(60);
    controller()->UpdateNoteItem(pattern->notes().first());
    view()->AlignPitchToY(60.5, 0);
    EXPECT_GT(ItemAt(0)->pinyin_label()->y(), 0.0);
    view()->AlignPitchToY(60.5, viewport()->height() * 0.5);
    EXPECT_LT(ItemAt(0)->pinyin_label()->y(), 0.0);
}

// A box shows its whole text: a pinyin such as "chang" or a Latin lyric is read
// in full on the roll, not cut to "ch…"; what fits keeps the editor's width.
TEST_F(PianoRollTest, LyricAndPinyinBoxesShowTheirWholeText) {
    const struct {
        QString lyric;
        QString pinyin;
    } cases[] = {{QStringLiteral("唱"), QStringLiteral("chang")},
                 {QStringLiteral("rapper"), QStringLiteral("zhuang")},
                 {QStringLiteral("啦"), QStringLiteral("la")}};
    ShowPattern(3, 960);
    for (int i = 0; i < 3; ++i) {
        pattern->notes().at(i)->set_lyric(cases[i].lyric);
        pattern->notes().at(i)->set_pronouncing(cases[i].pinyin);
    }
    Reveal(1440, 60);
    Singleton<EditWordManager>::Instance()->SetEditMode(true);
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    const QFontMetrics metrics(font);
    const QImage shot = viewport()->grab().toImage();
    // The columns holding the text's strokes: greys, bright on the pinyin box,
    // dark on the lyric box's white; the outline and the note body are blue.
    const auto ink_width = [&](const TextEditItem* box, const QString& text) {
        const QRect area = view()->mapFromScene(box->sceneBoundingRect()).boundingRect();
        int left = INT_MAX;
        int right = INT_MIN;
        for (int x = area.left(); x <= area.left() + metrics.horizontalAdvance(text) + 20; ++x) {
            for (int y = area.top() + 2; y < area.bottom() - 1; ++y) {
                const QColor c = shot.pixelColor(x, y);
                const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
                const bool ink = spread < 30 && (box->IsLyric() ? c.red() < 110 : c.red() > 150);
                if (ink) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right >= left ? right - left + 1 : 0;
    };
    for (int i = 0; i < 3; ++i) {
        for (const TextEditItem* box : {ItemAt(i)->lyric_label(), ItemAt(i)->pinyin_label()}) {
            const QString& text = box->text();
            EXPECT_GE(ink_width(box, text), metrics.horizontalAdvance(text) - 3) << text.toStdString();
            EXPECT_GE(box->boundingRect().width(), metrics.horizontalAdvance(text)) << text.toStdString();
        }
    }
    EXPECT_EQ(ItemAt(2)->pinyin_label()->boundingRect().width(), EditWordManager::kEditorWidth);
}

TEST_F(PianoRollTest, RhythmRapNotesSitOnTheirReferenceRow) {
    ShowPattern(1, 480, 0, SingPattern::kRapRhythm);
    pattern->notes().first()->set_rap_base_pitch(60);
    pattern->notes().first()->set_key_index(71);
    controller()->UpdateNoteItem(pattern->notes().first());
    EXPECT_DOUBLE_EQ(ItemAt(0)->y(), (127 - 60) * RowPx());
}

TEST_F(PianoRollTest, HoveringAnInvalidNoteExplainsItAboveTheNote) {
    ShowPattern(1);
    pattern->notes().first()->set_validate_state(Note::kOverlap);
    Reveal(240, 60);
    const auto hover = [this](const QPoint& at) {
        QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    };
    hover(At(240, 60));
    EXPECT_EQ(ItemAt(0)->hover_text(), QStringLiteral("存在交叠"));
    EXPECT_LT(ItemAt(0)->boundingRect().top(), -10.0);
    hover(At(3000, 80));
    EXPECT_TRUE(ItemAt(0)->hover_text().isEmpty());
    EXPECT_TRUE(SingNoteItem::ValidityMessage(Note::kValid).isEmpty());
}

TEST_F(PianoRollTest, SelectingTheActiveNoteRaisesItHighest) {
    ShowPattern(2);
    controller()->set_active_note(pattern->notes().at(0));
    ItemAt(0)->setSelected(true);
    ItemAt(1)->setSelected(true);
    EXPECT_EQ(ItemAt(0)->zValue(), 3);
    EXPECT_EQ(ItemAt(1)->zValue(), 1);
    EXPECT_TRUE(pattern->notes().at(0)->flag());
    ItemAt(0)->setSelected(false);
    EXPECT_EQ(ItemAt(0)->zValue(), 0);
}

// --- Mouse editing of notes ---

class NoteDragTest : public PianoRollTest {
protected:
    void Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             modifiers);
            QApplication::sendEvent(viewport(), &move);
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, to);
    }
    void SelectAll() {
        for (NoteEditTarget* item : controller()->SortedNoteItems()) {
            item->graphics_item()->setSelected(true);
        }
    }
};

TEST_F(NoteDragTest, EndResizeChangesEverySelectedNoteByOneSnappedAmount) {
    ShowPattern(2, 480);
    pattern->notes().at(1)->set_width(240);
    controller()->UpdateNoteItem(pattern->notes().at(1));
    controller()->x_axis()->set_scale_factor(2.0);  // 0.2 px per tick
    Reveal(480, 60);
    SelectAll();
    const QPoint edge = At(480, 60) - QPoint(2, 0);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::ControlModifier, edge);  // Ctrl keeps the selection
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::ControlModifier, edge);
    SelectAll();
    Drag(edge, At(960 + 30, 60));
    EXPECT_EQ(pattern->notes().at(0)->width(), 960);
    EXPECT_EQ(pattern->notes().at(1)->width(), 240 + 480);
    EXPECT_EQ(stack.count(), 1);
    // Far left: the grabbed note stops before 15 ticks, the shorter one too.
    SelectAll();
    Drag(At(960, 60) - QPoint(2, 0), At(-2000, 60));
    for (const auto& note : pattern->notes()) {
        EXPECT_GT(note->width(), NoteResizeOp::kMinLength);
    }
}

TEST_F(NoteDragTest, GroupDraggedUpStopsWhenTheHighestReaches127) {
    ShowPattern(2, 480);
    pattern->notes().at(1)->set_key_index(120);
    controller()->UpdateNoteItem(pattern->notes().at(1));
    view()->y_axis()->set_scale_factor(8.0 / 19.0);
    Reveal(480, 100);
    SelectAll();
    const QPoint from = At(240, 60);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::ControlModifier, from);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::ControlModifier, from);
    SelectAll();
    Drag(from, At(240, 75));
    EXPECT_EQ(pattern->notes().at(0)->key_index(), 67);
    EXPECT_EQ(pattern->notes().at(1)->key_index(), 127);
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(NoteDragTest, OnePixelMoveIsAClickThatSeeksToTheSnappedTick) {
    ShowPattern(1, 960);
    Reveal(500, 60);
    Drag(At(500, 60), At(500, 60) + QPoint(1, 0));
    EXPECT_EQ(pattern->notes().first()->start(), 0);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(work->TimeToTick(Singleton<AudioControl>::Instance()->play_pos()), 480);
}

TEST_F(NoteDragTest, BodyDragMovesInTimeAndPitchAsOneUndoEntry) {
    ShowPattern(1, 480);
    Reveal(240, 60);
    Drag(At(240, 60), At(240 + 960, 62));
    EXPECT_EQ(pattern->notes().first()->start(), 960);
    EXPECT_EQ(pattern->notes().first()->key_index(), 62);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("音符位置、长度改变"));
    stack.undo();
    EXPECT_EQ(pattern->notes().first()->start(), 0);
    EXPECT_DOUBLE_EQ(ItemAt(0)->x(), 0.0);
}

TEST_F(NoteDragTest, ConsonantDragStopsAtOneSecondAndRightOfStartGivesOne) {
    ShowPattern(3, 480, 4800);
    controller()->SetPhonemeMode(true);
    const std::shared_ptr<Note> note = pattern->notes().at(1);
    note->set_consonant_len(40);
    controller()->RefreshNoteItems();
    Reveal(4800 + 480, 60);
    SelectAll();
    const QPoint knob = At(4800 + 480 - 40, 60);
    Drag(knob, At(0, 60));
    EXPECT_EQ(note->ConsonantLen(), work->TimeToTick(1.0));
    EXPECT_EQ(controller()->SelectedNoteItems().size(), 1);
    // The notes it deselected took part in the press and are done with it too.
    for (NoteEditTarget* item : controller()->SortedNoteItems()) {
        EXPECT_EQ(static_cast<SingNoteItem*>(item)->drag_mode(), kDragNone);
    }
    Drag(At(4800 + 480 - work->TimeToTick(1.0), 60), At(4800 + 700, 60));
    EXPECT_EQ(note->ConsonantLen(), 1);
    EXPECT_EQ(stack.count(), 2);
}

// Escape mid-drag, or playback starting (which ends every edit in the roll):
// the notes go back, nothing is committed, the release is no seek, and the
// window's own Escape (deselect) does not fire.
TEST_F(NoteDragTest, EscapeDuringADragPutsTheNotesBackAndCommitsNothing) {
    struct Case {
        const char* name;
        int press_tick;
        int press_dx;  // pixels from the press tick
        int to_tick;
        int to_key;
        bool by_playback;
    };
    const Case cases[] = {{"move", 240, 0, 240 + 960, 62, false},
                          {"end resize", 480, -2, 960, 60, false},
                          {"move, playback starts", 240, 0, 240 + 960, 62, true},
                          {"end resize, playback starts", 480, -2, 960, 60, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPattern(1, 480);
        Reveal(480, 60);
        view()->setFocus();
        QAction deselect(window.get());
        deselect.setShortcut(QKeySequence::Cancel);
        window->addAction(&deselect);
        QSignalSpy deselected(&deselect, &QAction::triggered);
        AudioControl* transport = Singleton<AudioControl>::Instance();
        transport->SetPlayPosition(work->TickToTime(1920), false);
        const QPoint from = At(c.press_tick, 60) + QPoint(c.press_dx, 0);
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
        const auto move_to = [this](const QPoint& at) {
            QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport(), &move);
        };
        const QPoint to = At(c.to_tick, c.to_key);
        move_to((from + to) / 2);
        move_to(to);
        ASSERT_TRUE(controller()->IsDraggingNotes());
        if (c.by_playback) {
            emit transport->PlayStateChanged(true);
            emit transport->PlayStateChanged(false);
        } else {
            QTest::keyClick(view(), Qt::Key_Escape);
            EXPECT_EQ(deselected.count(), 0);
        }
        EXPECT_FALSE(ItemAt(0)->IsEditing());
        EXPECT_DOUBLE_EQ(ItemAt(0)->x(), 0.0);
        EXPECT_DOUBLE_EQ(ItemAt(0)->BodyRect().width(), 480 * TickPx());
        move_to(to + QPoint(20, 0));
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, to + QPoint(20, 0));
        const std::shared_ptr<Note> note = pattern->notes().first();
        EXPECT_EQ(note->start(), 0);
        EXPECT_EQ(note->width(), 480);
        EXPECT_EQ(note->key_index(), 60);
        EXPECT_EQ(stack.count(), 0);
        EXPECT_EQ(work->TimeToTick(transport->play_pos()), 1920);
        EXPECT_FALSE(controller()->IsDraggingNotes());
        // The next drag works as ever.
        Drag(At(240, 60), At(240 + 480, 60));
        EXPECT_EQ(pattern->notes().first()->start(), 480);
        EXPECT_EQ(stack.count(), 1);
        stack.clear();
    }
}

// The note keys wait for the drag under way: pressed mid-drag they would
// commit half of it as a step of its own.
TEST_F(NoteDragTest, NoteKeysDuringADragLeaveItOneStep) {
    for (const int key : {int(Qt::Key_Up), int(Qt::Key_Down), int(Qt::Key_K)}) {
        SCOPED_TRACE(key);
        ShowPattern(1, 480);
        Reveal(240, 60);
        view()->setFocus();
        const QPoint from = At(240, 60);
        const QPoint to = At(240 + 960, 62);
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (const QPoint& at : {(from + to) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport(), &move);
        }
        QTest::keyClick(view(), static_cast<Qt::Key>(key));
        EXPECT_EQ(stack.count(), 0);
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_EQ(pattern->notes().first()->start(), 960);
        EXPECT_EQ(pattern->notes().first()->key_index(), 62);
        EXPECT_EQ(stack.count(), 1);
        stack.clear();
    }
}

// A right click while the left button drags notes is no menu click: the drag
// goes on and commits on the left release.
TEST_F(NoteDragTest, RightClickDuringADragLeavesTheDragToItsRelease) {
    ShowPattern(1, 480);
    Reveal(240, 60);
    const auto send = [this](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    };
    const QPoint from = At(240, 60);
    const QPoint to = At(240 + 960, 62);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonPress, to, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    send(QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::LeftButton);
    QApplication::processEvents();
    bool menu_shown = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(widget) != nullptr && widget->isVisible()) {
            menu_shown = true;
            widget->close();
        }
    }
    EXPECT_FALSE(menu_shown);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(pattern->notes().first()->start(), 960);
    EXPECT_EQ(pattern->notes().first()->key_index(), 62);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_FALSE(ItemAt(0)->IsEditing());
    EXPECT_FALSE(controller()->IsDraggingNotes());
}

// --- Controller ---

TEST_F(PianoRollTest, SwitchingToTheSamePairKeepsItemsSelectionAndZoom) {
    const auto shown = ShowPattern(3);
    ItemAt(1)->setSelected(true);
    controller()->x_axis()->set_scale_factor(3.0);
    SingNoteItem* before = ItemAt(1);
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, shown);
    EXPECT_EQ(ItemAt(1), before);
    EXPECT_TRUE(before->isSelected());
    EXPECT_DOUBLE_EQ(controller()->x_axis()->scale_factor(), 3.0);
}

TEST_F(PianoRollTest, SwitchingToNothingClearsTheSceneAndKeepsTheZoom) {
    ShowPattern(3);
    controller()->x_axis()->set_scale_factor(3.0);
    QSignalSpy switched(controller(), &PianoState::SnSwitchPattern);
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(nullptr, nullptr);
    EXPECT_TRUE(controller()->items().isEmpty());
    EXPECT_TRUE(controller()->scene()->items().isEmpty());
    EXPECT_DOUBLE_EQ(controller()->x_axis()->scale_factor(), 3.0);
    EXPECT_EQ(switched.count(), 1);
    EXPECT_FALSE(area->tool_bar()->findChild<QWidget*>("solo_btn_")->isEnabled());
    EXPECT_TRUE(area->tool_bar()->findChild<QWidget*>("tool_rap_type_container")->isHidden());
}

TEST_F(PianoRollTest, UnusableRememberedAreaOpensAtTheAudibleStartCentredOnTheNotes) {
    struct Case {
        int low_key;
        int high_key;
        int count;
        double centre;
    };
    for (const Case& c : {Case{50, 70, 2, 60.0}, Case{40, 47, 2, 43.0}, Case{0, 0, 0, 63.5}}) {
        auto shown = std::make_shared<SingPattern>(1920, 9600);
        shown->set_play_pos(480);
        if (c.count > 0) {
            shown->AddNote(std::make_shared<Note>(0, 480, c.low_key));
            shown->AddNote(std::make_shared<Note>(480, 480, c.high_key));
        }
        shown->SetVisibleArea(100, 2000, 70.0, 60.0);  // low >= high
        track->AddPattern(shown);
        controller()->x_axis()->set_scale_factor(4.0);
        emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, shown);
        EXPECT_DOUBLE_EQ(controller()->x_axis()->scale_factor(), 1.0);
        EXPECT_DOUBLE_EQ(controller()->y_axis()->scale_factor(), 1.0);
        EXPECT_NEAR(MapViewXToScene(view(), 0) / TickPx(), 1920 + 480, 10);
        const double bottom_of_centre = MapSceneYToView(view(), (128 - c.centre) * RowPx());
        EXPECT_NEAR(bottom_of_centre, viewport()->height() * 0.5, 1.0) << c.centre;
    }
}

TEST_F(PianoRollTest, RememberedAreaComesBackWithThePattern) {
    const auto first = ShowPattern(1);
    controller()->x_axis()->set_scale_factor(2.0);
    Reveal(3000, 70);
    const VisibleArea saved = first->visible_area();
    ASSERT_GE(saved.left, 0);
    auto other = std::make_shared<SingPattern>(0, 9600);
    track->AddPattern(other);
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, other);
    emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, first);
    EXPECT_NEAR(MapViewXToScene(view(), 0) / TickPx(), saved.left, 15);
    EXPECT_NEAR(128 - MapViewYToScene(view(), 0) / RowPx(), saved.second_bound, 0.5);
}

TEST_F(PianoRollTest, TransportChangesClearSelectionAndEndLyricEntry) {
    ShowPattern(2);
    AudioControl* transport = Singleton<AudioControl>::Instance();
    EditWordManager* entry = Singleton<EditWordManager>::Instance();
    for (int round = 0; round < 2; ++round) {
        ItemAt(0)->setSelected(true);
        entry->SetEditMode(true);
        entry->SetEditItem(ItemAt(0)->lyric_label());
        if (round == 0) {
            emit transport->StateChanged();
        } else {
            emit transport->PlayStateChanged(true);
        }
        EXPECT_TRUE(controller()->SelectedNoteItems().isEmpty());
        EXPECT_FALSE(entry->IsEditMode());
    }
}

TEST_F(PianoRollTest, CommitWithoutEditsLeavesNoCommandAndTickHelpersNeedAPattern) {
    EXPECT_EQ(controller()->ToPatternTick(500), 0);
    EXPECT_EQ(controller()->ToAbsoluteTick(500), 500);
    ShowPattern(2, 480, 960);
    ItemAt(0)->setSelected(true);
    controller()->CommitNoteEdits(true, true, nullptr, true);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(controller()->ToPatternTick(1000), 40);
}

TEST_F(PianoRollTest, PitchOnlyMoveShiftsThePitchCurveUnderTheNotes) {
    ShowPattern(1, 480);
    QList<float>* pitch = pattern->curves()->GetCurve(0);
    (*pitch)[100] = 60.5f;
    (*pitch)[101] = -1.0f;
    ItemAt(0)->setSelected(true);
    controller()->NudgeSelectedNotes(0, 2, false);
    EXPECT_EQ(pattern->notes().first()->key_index(), 62);
    EXPECT_FLOAT_EQ(pattern->curves()->GetCurve(0)->at(100), 62.5f);
    EXPECT_FLOAT_EQ(pattern->curves()->GetCurve(0)->at(101), -1.0f);
    stack.undo();
    EXPECT_FLOAT_EQ(pattern->curves()->GetCurve(0)->at(100), 60.5f);
}

TEST_F(PianoRollTest, RecordTargetHookOffersTheShownTrackOnly) {
    AudioControl* transport = Singleton<AudioControl>::Instance();
    EXPECT_FALSE(controller()->RecordTargetHook());
    ShowPattern(1);
    transport->SetRecordTrack(nullptr);
    EXPECT_TRUE(controller()->RecordTargetHook());
    EXPECT_EQ(transport->record_track(), track);
}

// --- Frame ---

TEST_F(PianoRollTest, UpdateForAnotherPatternChangesNothing) {
    ShowPattern(1);
    auto other = std::make_shared<SingPattern>(0, 960);
    pattern->notes().first()->set_start(960);
    emit Singleton<PianoModuleService>::Instance()->UpdatePattern(other);
    EXPECT_DOUBLE_EQ(ItemAt(0)->x(), 0.0);
    emit Singleton<PianoModuleService>::Instance()->UpdatePattern(pattern);
    EXPECT_DOUBLE_EQ(ItemAt(0)->x(), 960 * TickPx());
}

TEST_F(PianoRollTest, RapPatternShowsItsRapTypeChecked) {
    track->set_is_rap_track(true);
    ShowPattern(1, 480, 0, SingPattern::kRapRhythm);
    QWidget* container = area->tool_bar()->findChild<QWidget*>("tool_rap_type_container");
    EXPECT_FALSE(container->isHidden());
    EXPECT_EQ(area->tool_bar()->rap_type_group()->checkedId(), 1);
    EXPECT_NE(ItemAt(0)->tone_picker(), nullptr);
    ShowPattern(1);
    EXPECT_TRUE(container->isHidden());
    EXPECT_TRUE(area->tool_bar()->findChild<QWidget*>("solo_btn_")->isEnabled());
}

TEST_F(PianoRollTest, JumpPutsTheTickAtTheViewportsMiddle) {
    ShowPattern(0);
    window->resize(801 + PianoWidget::kKeyStripWidth, 600);
    QApplication::processEvents();
    ASSERT_EQ(viewport()->width(), 801);
    emit Singleton<PianoModuleService>::Instance()->JumpPatternViewPort(9600, 70.0);
    EXPECT_NEAR(MapSceneXToView(view(), 9600 * TickPx()), 400, 1.0);
    EXPECT_NEAR(MapSceneYToView(view(), (128 - 70.0) * RowPx()), viewport()->height() * 0.5, 1.0);
}

TEST_F(PianoRollTest, ToolBarStaysThirtyPixelsHighAndItsImagesExist) {
    PianoToolBar* bar = area->tool_bar();
    for (const int width : {600, 1200, 2400}) {
        bar->resize(width, 80);
        EXPECT_EQ(bar->height(), 30) << width;
    }
    const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
    int checked = 0;
    for (QWidget* widget : bar->findChildren<QWidget*>()) {
        for (const QString& sheet : {widget->styleSheet(), bar->styleSheet()}) {
            for (const QRegularExpressionMatch& match : url.globalMatch(sheet)) {
                EXPECT_TRUE(QFile::exists(match.captured(1))) << match.captured(1).toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 40);
    for (const char* cursor : {":/cursor/cursor_pen", ":/cursor/cursor_eraser", ":/cursor/cursor_cut",
                               ":/img/params/close_params_default"}) {
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(cursor))) << cursor;
    }
}

// --- Key strip ---

TEST(PianoRollNames, PitchNamesAndScaleDegrees) {
    EXPECT_EQ(PianoRollWidget::PitchName(60), QStringLiteral("C4"));
    EXPECT_EQ(PianoRollWidget::PitchName(0), QStringLiteral("C-1"));
    EXPECT_EQ(PianoRollWidget::PitchName(61), QStringLiteral("C#4"));
    struct Case {
        const char* key;
        int pitch;
        int degree;
    };
    for (const Case& c : {Case{"-", 60, 1}, Case{"-", 71, 7}, Case{"-", 61, -1}, Case{"E♭大调", 63, 1},
                          Case{"E♭大调", 60, 6}, Case{"A小调", 57, 1}, Case{"A小调", 60, 3}, Case{"A小调", 67, 7},
                          Case{"A小调", 66, -1}}) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(PianoRollWidget::KeyDegree(c.pitch, PianoRollWidget::TonicIndex(key), key), c.degree)
            << c.key << " " << c.pitch;
    }
    EXPECT_EQ(PianoRollWidget::TonicIndex(QStringLiteral("E♭大调")), 3);
    EXPECT_EQ(PianoRollWidget::TonicIndex(QStringLiteral("H大调")), -1);
}

TEST_F(PianoRollTest, MidiKeysLightOnceAndRecordStatusClearsThem) {
    PianoRollWidget* strip = view()->key_strip();
    AudioControl* transport = Singleton<AudioControl>::Instance();
    emit transport->MidiInput(64, true);
    emit transport->MidiInput(64, true);
    emit transport->MidiInput(67, true);
    EXPECT_EQ(strip->held_keys(), (QList<int>{64, 67}));
    emit transport->MidiInput(64, false);
    EXPECT_EQ(strip->held_keys(), (QList<int>{67}));
    emit transport->MidiRecordStatus(AudioControl::kCountInStarted);
    EXPECT_TRUE(strip->held_keys().isEmpty());
    EXPECT_EQ(strip->hover_key(), -1);
}

// The key under the pointer lights while the pointer is over the roll; once it
// has left, a later layout of the roll (another pattern shown, a panel opened
// beside it) lights no key for where the pointer used to be.
TEST_F(PianoRollTest, AKeyLightsOnlyWhileThePointerIsOverTheRoll) {
    PianoRollWidget* strip = view()->key_strip();
    QTest::mouseMove(viewport(), viewport()->rect().center());
    ASSERT_NE(strip->hover_key(), -1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view(), &leave);
    EXPECT_EQ(strip->hover_key(), -1);
    view()->resize(view()->width(), view()->height() - 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->hover_key(), -1);
}

// The host's wiring: the on-screen keyboard's notes arrive as MIDI input.
TEST_F(PianoRollTest, OnScreenKeyboardLightsTheStripThroughTheHost) {
    AudioControl* transport = Singleton<AudioControl>::Instance();
    KeyboardPiano keyboard(window.get());
    QObject::connect(&keyboard, &KeyboardPiano::NoteOn, transport, [transport](int pitch) {
        emit transport->MidiInput(pitch, true);
    });
    QObject::connect(&keyboard, &KeyboardPiano::NoteOff, transport, [transport](int pitch) {
        emit transport->MidiInput(pitch, false);
    });
    keyboard.show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&keyboard, &press);
    EXPECT_EQ(view()->key_strip()->held_keys(), QList<int>{55});
    keyboard.CloseKeyboard();
    EXPECT_TRUE(view()->key_strip()->held_keys().isEmpty());
}

TEST_F(PianoRollTest, CtrlShiftWheelMakesRowsTallerAroundThePointer) {
    ShowPattern(0);
    Reveal(0, 60);
    const QPoint point = At(0, 60);
    const double pitch_before = 128 - MapViewYToScene(view(), point.y()) / RowPx();
    QWheelEvent wheel(point, viewport()->mapToGlobal(point), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier | Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &wheel);
    EXPECT_NEAR(RowPx(), 19.0 * 1.2, 1e-9);
    EXPECT_NEAR(128 - MapViewYToScene(view(), point.y()) / RowPx(), pitch_before, 0.1);
    EXPECT_EQ(view()->key_strip()->height(), static_cast<int>(128 * RowPx()));
}

TEST_F(PianoRollTest, KeyStripFollowsVerticalScrolling) {
    ShowPattern(0);
    Reveal(0, 30);
    const int before = view()->key_strip()->y();
    Reveal(0, 80);
    EXPECT_NE(view()->key_strip()->y(), before);
    EXPECT_EQ(view()->key_strip()->y(), view()->time_scale()->height() - view()->verticalScrollBar()->value());
}

// The scale degrees are those of the key at the playhead: a seek or playback
// across a key change shows the new key's degrees at once, nothing else needed.
TEST_F(PianoRollTest, ScaleDegreesFollowTheKeyAtThePlayhead) {
    work->AddTone(0, QStringLiteral("-"));
    work->AddTone(1, QStringLiteral("D大调"));  // from 2 s (2 s a bar)
    // Both playhead positions in sight, so the view follows without scrolling.
    ASSERT_LT(MapSceneXToView(view(), 2400 * TickPx()), viewport()->width());
    PianoRollWidget* strip = view()->key_strip();
    const QPoint on_strip(20, strip->height() / 2);
    QTest::mouseClick(strip, Qt::RightButton, Qt::NoModifier, on_strip);
    auto* menu = strip->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    menu->actions().at(1)->trigger();  // "显示唱名"
    menu->close();
    ASSERT_FALSE(strip->is_note_name_mode());
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->painted_key() == QStringLiteral("-"); }, 2000));

    AudioControl* transport = Singleton<AudioControl>::Instance();
    transport->SetPlayPosition(2.5, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->painted_key() == QStringLiteral("D大调"); }, 2000));
    transport->UpdatePosition(1.0);  // as playback reports it
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->painted_key() == QStringLiteral("-"); }, 2000));
    transport->SetPlayPosition(0.0, true);
}

// Zoomed far out the plain bars are filled by the scene, not by their items;
// what shows must still follow every change of a bar: selection, a move, the
// hover that explains an invalid note.
TEST_F(PianoRollTest, FarZoomedOutBarsShowWhatTheirNotesAre) {
    track->set_color(QStringLiteral("#7C6CF2"));
    const QColor colour(QStringLiteral("#7C6CF2"));
    ShowPattern(80, 240);
    controller()->x_axis()->set_scale_factor(0.0001);
    Reveal(9600, 62);
    ASSERT_LT(ItemAt(0)->BodyRect().width(), SingNoteItem::kSlimWidth);
    ASSERT_GE(ItemAt(0)->BodyRect().width(), 1.5);
    // What the window really shows (its backing store), not a fresh render: a
    // bar the view forgot to repaint would still be there.
    const auto pixel = [this](int index, double key) {
        QApplication::processEvents();
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        return shown.pixelColor(viewport()->mapTo(window.get(), At(index * 240 + 120, key)));
    };
    EXPECT_TRUE(ItemAt(5)->painted_by_scene());
    EXPECT_EQ(pixel(5, 60), colour);

    ItemAt(5)->setSelected(true);
    EXPECT_FALSE(ItemAt(5)->painted_by_scene());
    EXPECT_EQ(pixel(5, 60), QColor(QStringLiteral("#E9E9E9")));
    ItemAt(5)->setSelected(false);
    EXPECT_TRUE(ItemAt(5)->painted_by_scene());
    EXPECT_EQ(pixel(5, 60), colour);

    // Moved up a row: gone from the old place, shown at the new one.
    const QColor empty_62 = pixel(5, 62);
    pattern->notes().at(5)->set_key_index(62);
    controller()->UpdateNoteItem(pattern->notes().at(5));
    EXPECT_EQ(pixel(5, 62), colour);
    EXPECT_NE(empty_62, colour);
    EXPECT_NE(pixel(5, 60), colour);

    // An invalid note's bar is faint; hovered, its item paints it with the message.
    pattern->notes().at(7)->set_validate_state(Note::kOverlap);
    controller()->UpdateNoteItem(pattern->notes().at(7));
    const QColor faint = pixel(7, 60);
    EXPECT_NE(faint, colour);
    QMouseEvent move(QEvent::MouseMove, At(7 * 240 + 120, 60), viewport()->mapToGlobal(At(7 * 240 + 120, 60)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &move);
    EXPECT_FALSE(ItemAt(7)->painted_by_scene());
    EXPECT_EQ(ItemAt(7)->hover_text(), QStringLiteral("存在交叠"));
}

// With hundreds of bars in view the scene copies the valid ones from a picture
// it drew of them: a bar that moves, a note that validation makes invalid
// (which tells no item) and a selection must show all the same.
TEST_F(PianoRollTest, BarsCopiedFromAPictureFollowTheirNotes) {
    track->set_color(QStringLiteral("#7C6CF2"));
    const QColor colour(QStringLiteral("#7C6CF2"));
    // 400 notes of 48 ticks, 2.2 px each, all in view.
    ShowPattern(400, 48);
    ScaledXAxis* axis = controller()->x_axis();
    axis->set_scale_factor(2.2 / 48 / axis->base());
    Reveal(9600, 62);
    ASSERT_LT(ItemAt(0)->BodyRect().width(), SingNoteItem::kSlimWidth);
    const auto pixel = [this](int index, double key) {
        QApplication::processEvents();
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        return shown.pixelColor(viewport()->mapTo(window.get(), At(index * 48 + 24, key)));
    };
    EXPECT_EQ(pixel(100, 60), colour);
    EXPECT_TRUE(controller()->scene_bars()->painted_from_picture());

    pattern->notes().at(100)->set_key_index(62);
    controller()->UpdateNoteItem(pattern->notes().at(100));
    EXPECT_EQ(pixel(100, 62), colour);
    EXPECT_NE(pixel(100, 60), colour);

    // Faint over the dark row, far from the full colour.
    pattern->notes().at(200)->set_validate_state(Note::kOverlap);
    controller()->RepaintScene();
    EXPECT_LT(pixel(200, 60).lightness(), colour.lightness() / 2);
    EXPECT_EQ(pixel(201, 60), colour);
    // Valid again after a repaint that read no change: full again.
    controller()->RepaintScene();
    pattern->notes().at(200)->set_validate_state(Note::kValid);
    controller()->RepaintScene();
    EXPECT_EQ(pixel(200, 60), colour);

    ItemAt(300)->setSelected(true);
    EXPECT_EQ(pixel(300, 60), QColor(QStringLiteral("#E9E9E9")));
    EXPECT_TRUE(controller()->scene_bars()->painted_from_picture());
}

// A Ctrl+wheel notch moves at once only the items in view; the others follow
// later. Whatever the pointer meets after it, near the notch or far from it,
// must be the note that lies there, and the roll must look as it would with
// every item moved.
TEST_F(PianoRollTest, AfterAZoomThePointerMeetsTheNoteThatLiesThere) {
    const auto middle = [](int index) { return index * 480 + 240; };
    for (const int angle : {120, -120}) {
        SCOPED_TRACE(angle > 0 ? "zoomed in" : "zoomed out");
        MakeWindow();
        ChooseTool(kSelectTool);
        ShowPattern(40);
        ScaledXAxis* axis = controller()->x_axis();
        axis->set_scale_factor(240.0 / 480 / axis->base());
        controller()->PlaceWaitingItems();
        pattern->notes().at(3)->set_validate_state(Note::kOverlap);
        controller()->UpdateNoteItem(pattern->notes().at(3));
        Reveal(middle(3), 60);
        QApplication::processEvents();
        QMouseEvent move(QEvent::MouseMove, At(middle(3), 60), viewport()->mapToGlobal(At(middle(3), 60)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        ASSERT_EQ(ItemAt(3)->hover_text(), QStringLiteral("存在交叠"));

        // The zoom keeps the note under the pointer, and the pointer on it.
        ZoomNotch(At(middle(3), 60), angle);
        EXPECT_EQ(view()->itemAt(At(middle(3), 60)), ItemAt(3));
        EXPECT_EQ(ItemAt(3)->hover_text(), QStringLiteral("存在交叠"));
        ASSERT_FALSE(ItemAt(30)->IsPlaced()) << "the far notes should wait";

        // Far from the notch: what shows, then a click.
        Reveal(middle(30), 60);
        QApplication::processEvents();
        const QImage shown = viewport()->grab().toImage();
        EXPECT_EQ(view()->itemAt(At(middle(30), 60)), ItemAt(30));
        controller()->PlaceWaitingItems();
        QApplication::processEvents();
        EXPECT_TRUE(viewport()->grab().toImage() == shown) << "the roll differs from one with every item moved";
        ZoomNotch(At(middle(30), 60), angle);
        Reveal(middle(20), 60);
        QApplication::processEvents();
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, At(middle(20), 60));
        EXPECT_EQ(controller()->SelectedNoteItems(), QList<NoteEditTarget*>{ItemAt(20)});

        // A rubber band after another notch, from empty rows above the notes.
        ZoomNotch(At(middle(20), 60), angle);
        Reveal(middle(10), 60);
        QApplication::processEvents();
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, At(10 * 480 + 120, 63));
        QMouseEvent drag(QEvent::MouseMove, At(11 * 480 + 360, 59), viewport()->mapToGlobal(At(11 * 480 + 360, 59)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &drag);
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, At(11 * 480 + 360, 59));
        EXPECT_EQ(controller()->SelectedNoteItems(), (QList<NoteEditTarget*>{ItemAt(10), ItemAt(11)}));
    }
}

// Zoomed out, a notch leaves the items of the bars the scene fills where an
// older zoom put them, even in view: the bars must show where their notes lie
// now, and the pointer meet the note whose bar lies under it.
TEST_F(PianoRollTest, AfterAZoomFullyOutTheBarsAndThePointerFollowTheNotes) {
    // A pixel of the bar of the first note from `index` on that holds one
    // wholly, touching no other bar.
    const auto inside = [this](int index) {
        for (;; ++index) {
            const double left = MapSceneXToView(view(), index * 48 * TickPx());
            const double x = std::ceil(left) == left ? left + 1 : std::ceil(left);
            if (x + 1 < left + 48 * TickPx()) {
                return std::make_pair(index, QPoint(static_cast<int>(x), At(0, 60).y()));
            }
        }
    };
    for (const int angle : {120, -120}) {
        SCOPED_TRACE(angle > 0 ? "zoomed in" : "zoomed out");
        MakeWindow();
        ChooseTool(kSelectTool);
        // 400 notes of 48 ticks, 2.2 px each, all in view.
        ShowPattern(400, 48);
        ScaledXAxis* axis = controller()->x_axis();
        axis->set_scale_factor(2.2 / 48 / axis->base());
        Reveal(9600, 60);
        controller()->PlaceWaitingItems();
        QApplication::processEvents();

        ZoomNotch(At(100 * 48, 60), angle);
        ASSERT_LT(ItemAt(0)->BodyRect().width(), SingNoteItem::kSlimWidth);
        ASSERT_FALSE(ItemAt(300)->IsPlaced()) << "the bars' items should wait";
        const QImage shown = viewport()->grab().toImage();
        controller()->PlaceWaitingItems();
        QApplication::processEvents();
        EXPECT_TRUE(viewport()->grab().toImage() == shown) << "the roll differs from one with every item moved";

        // A notch back: the pointer meets the bar that shows.
        ZoomNotch(At(200 * 48, 60), -angle);
        ASSERT_FALSE(ItemAt(300)->IsPlaced());
        const auto [invalid, over_invalid] = inside(150);
        pattern->notes().at(invalid)->set_validate_state(Note::kOverlap);
        QMouseEvent move(QEvent::MouseMove, over_invalid, viewport()->mapToGlobal(over_invalid), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        EXPECT_EQ(ItemAt(invalid)->hover_text(), QStringLiteral("存在交叠"));
        const auto [clicked, over_clicked] = inside(250);
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, over_clicked);
        EXPECT_EQ(controller()->SelectedNoteItems(), QList<NoteEditTarget*>{ItemAt(clicked)});
    }
}

// A scroll asks the scene's index for what lies in view: the index a work's
// roll uses must be the one its own view calls for, whatever the roll showed
// before it, or a long song scrolls by visiting every note. A work may come
// back with a third of it in view, between the widths where the index comes
// and goes.
TEST_F(PianoRollTest, ItemIndexDoesNotDependOnTheWorkShownBefore) {
    const auto show_work = [this](bool third_in_view) {
        auto next = std::make_shared<Work>();
        next->AddTempo(0, 120.0f);
        next->AddBeat(0, 4, 4);
        next->set_duration(115200);
        // As a work opens: the roll is emptied, the work made current, its first
        // pattern shown.
        emit Singleton<PianoModuleService>::Instance()->SwitchPattern(nullptr, nullptr);
        static int next_id = 9400;
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, next);
        work = next;
        track = std::make_shared<SingTrack>();
        work->AddTrack(track);
        auto shown = std::make_shared<SingPattern>(0, 21120);
        for (int i = 0; i < 40; ++i) {
            shown->AddNote(std::make_shared<Note>(i * 480, 480, 60));
        }
        if (third_in_view) {
            shown->SetVisibleArea(0, 115200 / 3, 50.0, 70.0);
        }
        track->AddPattern(shown);
        emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, shown);
        QApplication::processEvents();
        return controller()->scene()->itemIndexMethod();
    };
    for (const bool third_in_view : {false, true}) {
        SCOPED_TRACE(third_in_view ? "a third of the work in view" : "at the opening zoom");
        MakeWindow();
        const QGraphicsScene::ItemIndexMethod first = show_work(third_in_view);
        EXPECT_EQ(show_work(third_in_view), first) << "after a work in the same view";
        controller()->x_axis()->set_scale_factor(0.0001);
        QApplication::processEvents();
        ASSERT_EQ(controller()->scene()->itemIndexMethod(), QGraphicsScene::NoIndex);
        EXPECT_EQ(show_work(third_in_view), first) << "after a work fully zoomed out";
        controller()->x_axis()->set_scale_factor(30.0);
        QApplication::processEvents();
        EXPECT_EQ(show_work(third_in_view), first) << "after a work fully zoomed in";
    }
}

// Another track's pattern of four notes at key 62 from tick 1920 on, and the
// roll showing a pattern of its own around it.
class GuideBarsTest : public PianoRollTest {
protected:
    void SetUp() override {
        PianoRollTest::SetUp();
        other_track->set_color(QStringLiteral("#FF8800"));
        for (int i = 0; i < 4; ++i) {
            auto note = std::make_shared<Note>(i * 480, 480, 62);
            note->set_validate_state(Note::kValid);
            other->AddNote(note);
        }
        other_track->AddPattern(other);
        work->AddTrack(other_track);
        ShowPattern(2, 480, 0);
        Reveal(2400, 62);
    }
    // The colour shown there after a repaint, drawn anew or, kept, from the
    // view's cached background.
    QColor Pixel(double tick, double key, bool drop_cache) {
        if (drop_cache) {
            view()->resetCachedContent();
        }
        viewport()->update();
        QApplication::processEvents();
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        return shown.pixelColor(viewport()->mapTo(window.get(), At(tick, key)));
    }
    // Against a stretch of the same row no bar covers; both off the grid's lines.
    bool Barred(double tick, double key, bool drop_cache) {
        return Pixel(tick, key, drop_cache) != Pixel(7130, key, drop_cache);
    }

    std::shared_ptr<SingTrack> other_track = std::make_shared<SingTrack>();
    std::shared_ptr<SingPattern> other = std::make_shared<SingPattern>(1920, 3840);
};

// The guide bars of another pattern repaint alike scroll after scroll, and
// follow what changes them: an edit of its notes (which marks it dirty), a
// note made invalid, the pattern moved, its track's colour, the pattern taken
// away.
TEST_F(GuideBarsTest, FollowTheOtherPatternsNotesAndPlace) {
    const auto pixel = [this](double tick, double key) { return Pixel(tick, key, true); };
    const auto barred = [this](double tick, double key) { return Barred(tick, key, true); };
    const double second = 1920 + 480 + 130;
    ASSERT_TRUE(barred(second, 62));
    for (int paint = 0; paint < 3; ++paint) {
        EXPECT_TRUE(barred(second, 62));
    }
    ASSERT_FALSE(barred(second, 64));

    other->notes().at(1)->set_key_index(64);
    other->is_dirty = true;
    EXPECT_TRUE(barred(second, 64));
    EXPECT_FALSE(barred(second, 62));

    other->notes().at(1)->set_validate_state(Note::kOverlap);
    EXPECT_FALSE(barred(second, 64));

    // A note later: the first note's old place is bare.
    other->set_real_pos(1920 + 480);
    EXPECT_TRUE(barred(second, 62));
    EXPECT_FALSE(barred(second - 480, 62));

    // The track's colour is the bars' colour.
    const QColor before = pixel(second, 62);
    other_track->set_color(QStringLiteral("#00FF88"));
    EXPECT_NE(pixel(second, 62), before);

    other_track->RemovePattern(other);
    EXPECT_FALSE(barred(second, 62));
}

// A step made outside the roll (a pattern moved in the track view, a track a
// job added and its undo) tells the roll only through the undo stack; the
// cached background, which a repaint and a scroll keep, must not go on
// showing the bars as they were.
TEST_F(GuideBarsTest, FollowStepsMadeOutsideTheRoll) {
    // As the undo presenter relays the stack's steps.
    QObject::connect(&stack, &QUndoStack::indexChanged, Singleton<UndoModuleService>::Instance(),
                     &UndoModuleService::OccursChanged);
    const auto barred = [this](double tick) { return Barred(tick, 62, false); };
    const double first = 1920 + 130;
    ASSERT_TRUE(barred(first));

    struct Step {
        const char* what;
        std::function<void()> redo;
        std::function<void()> undo;
    };
    const Step steps[] = {
        {"the pattern moved a note later", [&] { other->set_real_pos(1920 + 480); },
         [&] { other->set_real_pos(1920); }},
        {"its track taken away", [&] { work->RemoveTrack(other_track); }, [&] { work->AddTrack(other_track); }},
    };
    for (const Step& step : steps) {
        stack.push(new FunctionCommand(step.redo, step.undo));
        EXPECT_FALSE(barred(first)) << step.what;
        // A scroll down and back keeps the cached background.
        Reveal(2400, 40);
        Reveal(2400, 62);
        EXPECT_FALSE(barred(first)) << step.what << ", after a scroll";
        stack.undo();
        EXPECT_TRUE(barred(first)) << step.what << ", undone";
    }
}

TEST_F(PianoRollTest, GrabOfARollWithNotes) {
    track->set_color(QStringLiteral("#7C6CF2"));
    ShowPattern(4, 480, 960);
    pattern->notes().at(2)->set_key_index(64);
    pattern->notes().at(3)->set_validate_state(Note::kOverlap);
    controller()->RefreshNoteItems();
    ItemAt(1)->setSelected(true);
    Reveal(1900, 62);
    const QImage image = window->grab().toImage();
    EXPECT_FALSE(image.isNull());
    if (const QByteArray dir = qgetenv("QV_GRAB_DIR"); !dir.isEmpty()) {
        image.save(QString::fromLocal8Bit(dir) + "/piano_roll.png");
    }
}

}  // namespace
}  // namespace quorvel::test
