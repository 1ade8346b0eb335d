/*
 * Tests how the undo presenter joins the hub's signals, the undo stack and playback. Commands
 * carry two flags, ai and play: the first asks for rendering to be interrupted, the second for
 * playback to pause. Pushes, undos, redos and jumps are sent in, and the tests count ForcePause
 * signals and the rendering requests that go out. In those requests type 4 is the interruption, 1
 * asks for predictions and 0 for the singing itself. Further tests show when undo and redo are
 * refused and what the hub reports back.
 */
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "undo_fixture.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "view/undo/command/song/song_tempo_edit_command.h"
#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {
namespace {

using test::RenderingRequests;

// Counts how often the stack ran it.
class CountingCmd : public QvUndoCmd {
public:
    // The flags are handed to the base in the order parent, ai, play, while callers here write ai
    // and play first.
    CountingCmd(bool ai, bool play, QUndoCommand* parent = nullptr) : QvUndoCmd(parent, ai, play) {
        setText(QStringLiteral("counting"));
    }
    // Changes nothing in the work, so whatever a test observes comes from the presenter. The stack
    // calls redo on push, so a pushed command starts with redos at 1.
    void redo() override { ++redos; }
    void undo() override { ++undos; }
    int redos = 0;
    int undos = 0;
};

class UndoPresenterTest : public test::UndoTest {
protected:
    // Interruptions sent since the spy was made, each checked for its error code.
    static int Interruptions(const RenderingRequests& bus) {
        int count = 0;
        // Other request types are skipped, so a follow-up request for predictions or singing does
        // not raise the count.
        for (const WorkRenderingRequestEvent& request : bus.requests) {
            if (request.type == 4) {
                EXPECT_EQ(request.params.value(QStringLiteral("wr_error_code")).toInt(), 1);
                ++count;
            }
        }
        return count;
    }
};

TEST_F(UndoPresenterTest, ThePushedCommandOrItsFirstChildDecidesWhatStops) {
    test::FakePianoState piano;
    struct Row {
        const char* name;
        std::function<QUndoCommand*()> make;
        int pauses;
        int interruptions;
    };
    const Row rows[] = {
        {"both flags", [] { return new CountingCmd(true, true); }, 1, 1},
        {"a tempo edit",
         [] {
             auto* tempo = new SongTempoEditCommand();
             // Nothing is edited between the captures; the pause and the interruption come from
             // the kind of command, not from a difference in the lists.
             SongTempoEditCommand::CaptureTempos(tempo, true);
             SongTempoEditCommand::CaptureTempos(tempo, false);
             return tempo;
         },
         1, 1},
        {"no flags", [] { return new CountingCmd(false, false); }, 0, 0},
        {"interrupt only", [] { return new CountingCmd(true, false); }, 0, 1},
        {"parent with a plain first child",
         [] {
             auto* parent = new QUndoCommand(QStringLiteral("parent"));
             // The first child is plain and decides the outcome: rendering is interrupted, while
             // the play flag of the second child is not looked at, so nothing pauses. The parent
             // owns both children.
             new QUndoCommand(parent);
             new CountingCmd(false, true, parent);
             return parent;
         },
         0, 1},
        {"parent with a note add first",
         [&piano] {
             auto* parent = new QUndoCommand(QStringLiteral("添加音符"));
             new NoteChangedCmd(&piano, std::make_shared<Note>(0, 480, 60), parent);
             return parent;
         },
         0, 1},
        {"a note add alone", [&piano] { return new NoteChangedCmd(&piano, std::make_shared<Note>(0, 480, 60)); }, 0,
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both recorders are made anew for each row and before the push, so earlier rows do not
        // add to the counts.
        RenderingRequests bus;
        QSignalSpy pauses(control, &AudioControl::ForcePause);
        Push(row.make());
        EXPECT_EQ(pauses.count(), row.pauses);
        EXPECT_EQ(Interruptions(bus), row.interruptions);
    }
    // One step per row, the parents with children counting as one.
    EXPECT_EQ(stack()->count(), 7);  // nothing merges
}

// The steps the position crossed decide: an undo takes back the step above the
// new position, whatever lies below it, and a jump through the history crosses
// several steps.
TEST_F(UndoPresenterTest, TheStepsTheStackCrossedDecideWhatStops) {
    // An index is the number of steps applied, so going from 2 to 1 crosses the second step and
    // going from 0 to 3 crosses all three.
    struct Row {
        const char* name;
        std::vector<std::pair<bool, bool>> steps;  // (ai, play) of each pushed step
        int from_index;
        int to_index;
        int pauses;
        int interruptions;
    };
    const Row rows[] = {
        {"undo a tempo edit above a colour change", {{false, false}, {true, true}}, 2, 1, 1, 1},
        {"undo a note edit above a colour change", {{false, false}, {true, false}}, 2, 1, 0, 1},
        {"undo a colour change above a note edit", {{true, false}, {false, false}}, 2, 1, 0, 0},
        {"undo the only step", {{true, true}}, 1, 0, 1, 1},
        {"jump back over a note edit", {{false, false}, {true, false}, {false, false}}, 3, 1, 0, 1},
        {"jump back over colour changes only", {{true, true}, {false, false}, {false, false}}, 3, 1, 0, 0},
        {"jump forward over a tempo edit", {{false, false}, {true, true}, {false, false}}, 0, 3, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Empties the stack, so that the row's indexes count from its own first step.
        emit Singleton<UndoModuleService>::Instance()->ClearUndoStack();
        for (const auto& [ai, play] : row.steps) {
            Push(new CountingCmd(ai, play));
        }
        // Moves to the start before the recorders exist, so this walk is not counted. It matters
        // for the forward jump, which has to go from 3 back to 0 first.
        stack()->setIndex(row.from_index);
        RenderingRequests bus;
        QSignalSpy pauses(control, &AudioControl::ForcePause);
        // A single step back goes through the hub as a user's undo would; longer moves set the
        // index directly, as a jump in the history does. Both must follow the same rule.
        if (row.to_index == stack()->index() - 1) {
            Undo();
        } else {
            stack()->setIndex(row.to_index);
        }
        EXPECT_EQ(stack()->index(), row.to_index);
        EXPECT_EQ(pauses.count(), row.pauses);
        EXPECT_EQ(Interruptions(bus), row.interruptions);
    }

    // Redo takes the step above again.
    emit Singleton<UndoModuleService>::Instance()->ClearUndoStack();
    auto* colour = new CountingCmd(false, false);
    auto* tempo = new CountingCmd(true, true);
    Push(colour);
    Push(tempo);
    Undo();
    Undo();
    RenderingRequests bus;
    QSignalSpy pauses(control, &AudioControl::ForcePause);
    // The first redo crosses the colour step and stops nothing; the second crosses the tempo step
    // and gives one pause and one interruption. With its push, the tempo command has then been
    // redone twice.
    Redo();
    EXPECT_EQ(pauses.count(), 0);
    EXPECT_EQ(Interruptions(bus), 0);
    Redo();
    EXPECT_EQ(tempo->redos, 2);
    EXPECT_EQ(pauses.count(), 1);
    EXPECT_EQ(Interruptions(bus), 1);
}

// An undo or redo brings notes back or takes them, and nobody else asks for
// their predictions: the presenter does, after the interruption, without holding
// the next step. A pushed edit's builder asks for itself.
TEST_F(UndoPresenterTest, UndoAndRedoRenderAgainAndPushesLeaveItToTheirBuilder) {
    auto* notes = new CountingCmd(true, false);
    auto* colour = new CountingCmd(false, false);
    RenderingRequests bus;
    Push(notes);
    Push(colour);
    EXPECT_EQ(bus.Types(), QList<int>{4});
    Undo();  // the colour step: nothing stale
    EXPECT_EQ(bus.Types(), QList<int>{4});
    Undo();  // the note step
    EXPECT_EQ(notes->undos, 1);
    // The first 4 is from the push of the note step; the undo adds 4 and then 1. The interruption
    // must go first, or it would stop the predictions just asked for.
    EXPECT_EQ(bus.Types(), (QList<int>{4, 4, 1}));
    // Asking for predictions must not block editing, or a quick second undo would be refused.
    EXPECT_FALSE(control->IsEditingBlocked());
    Redo();
    EXPECT_EQ(bus.Types(), (QList<int>{4, 4, 1, 4, 1}));

    // While playing, the singing itself is asked for again.
    control->SetPlayState(true);
    Undo();
    // Skips the five requests sent so far. The undo adds 4 and then 0 in place of 1, and playback
    // goes on.
    EXPECT_EQ(bus.Types().mid(5), (QList<int>{4, 0}));
    EXPECT_TRUE(control->IsPlaying());
    control->SetPlayState(false);
    // Set by hand, because a play request still waiting for its answer blocks undo and redo.
    control->set_params_ready(true);
}

// While the song plays, an edit pushed by the piano roll leaves the engine
// singing what it rendered before the edit: the singing is asked for again,
// unless the edit also pauses playback.
TEST_F(UndoPresenterTest, AnEditPushedWhilePlayingIsSungAgain) {
    control->SetPlayState(true);
    RenderingRequests bus;
    Push(new CountingCmd(true, false));
    EXPECT_EQ(bus.Types(), (QList<int>{4, 0}));
    // Neither flag is set, so what the engine sings is still right and the list does not grow.
    Push(new CountingCmd(false, false));
    EXPECT_EQ(bus.Types(), (QList<int>{4, 0}));
    // The interruption goes out, but no 0 follows: playback is paused, so there is nothing to sing
    // again.
    Push(new CountingCmd(true, true));
    EXPECT_EQ(bus.Types(), (QList<int>{4, 0, 4}));
    control->SetPlayState(false);
    control->set_params_ready(true);
}

TEST_F(UndoPresenterTest, UndoAndRedoWaitWhileTheFacadeBlocksEditingButPushesNever) {
    auto* first = new CountingCmd(false, false);
    Push(first);

    // The callback comes from another thread, so the test waits for the control to show the new
    // state before relying on it.
    test::FacadeTest::FromEngineThread([] { audio::PluginConnectionCallback(true); });
    ASSERT_TRUE(test::WaitUntil([&] { return control->plugin_connected(); }, 1000));
    Undo();  // connected, not playing
    EXPECT_EQ(first->undos, 1);
    Redo();
    EXPECT_EQ(first->redos, 2);

    test::FacadeTest::FromEngineThread([] { audio::PluginPlayCallback(); });
    ASSERT_TRUE(test::WaitUntil([&] { return control->plugin_playing(); }, 1000));
    // A playing plugin blocks the undo: the count stays at 1 from before and the index does not
    // move.
    Undo();
    EXPECT_EQ(first->undos, 1);
    EXPECT_EQ(stack()->index(), 1);
    // Ends the plugin's hold, so that the refusals below are due to recording and then to the
    // waiting play request.
    audio::PluginStopCallback();
    audio::PluginConnectionCallback(false);

    control->set_recording(true);
    auto* recorded = new CountingCmd(false, false);
    // A push is accepted during recording, since its edit has already been made and would
    // otherwise have no step to take it back.
    Push(recorded);
    EXPECT_EQ(recorded->redos, 1);
    EXPECT_EQ(stack()->index(), 2);
    Undo();
    EXPECT_EQ(recorded->undos, 0);
    control->set_recording(false);

    control->set_params_ready(false);  // a play request waits for its answer
    Undo();
    EXPECT_EQ(recorded->undos, 0);
    control->set_params_ready(true);
    // With the blocks lifted the same request works. The refused undos were not replayed when
    // recording ended, as the count was still 0 after it.
    Undo();
    EXPECT_EQ(recorded->undos, 1);
}

TEST_F(UndoPresenterTest, UndoAndRedoWaitWhileAMouseButtonIsHeld) {
    auto* first = new CountingCmd(false, false);
    Push(first);
    // Two steps leave room to see that a refused undo is dropped: were it kept and run later, the
    // index after the release would be 0 and not 1.
    auto* second = new CountingCmd(false, false);
    Push(second);
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A drag under way: its release still has edit copies of the press to commit.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    Undo();
    EXPECT_EQ(second->undos, 0);
    EXPECT_EQ(stack()->index(), 2);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(60, 50));
    Undo();
    EXPECT_EQ(second->undos, 1);

    // Any held button counts, not just the left one, and redo is held back in the same way as
    // undo.
    QTest::mousePress(&window, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    Redo();
    EXPECT_EQ(second->redos, 1);
    EXPECT_EQ(stack()->index(), 1);
    QTest::mouseRelease(&window, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    Redo();
    EXPECT_EQ(second->redos, 2);
}

TEST_F(UndoPresenterTest, TheHubHearsTheStackAndClearsIt) {
    UndoModuleService* hub = Singleton<UndoModuleService>::Instance();
    QSignalSpy can_undo(hub, &UndoModuleService::CanUndoChanged);
    QSignalSpy can_redo(hub, &UndoModuleService::CanRedoChanged);
    QSignalSpy occurs(hub, &UndoModuleService::OccursChanged);
    Push(new CountingCmd(false, false));
    Undo();
    // The number of notices is left open, so the last value is what counts: after the single step
    // is undone there is nothing to undo and one step to redo.
    ASSERT_GE(can_undo.count(), 2);
    EXPECT_EQ(can_undo.last().at(0).toBool(), false);
    EXPECT_EQ(can_redo.last().at(0).toBool(), true);
    ASSERT_EQ(occurs.count(), 2);
    // The signal carries the stack's new index: 1 after the push and 0 after the undo.
    EXPECT_EQ(occurs.at(0).at(0).toInt(), 1);
    EXPECT_EQ(occurs.at(1).at(0).toInt(), 0);

    // Clearing also drops the step waiting to be redone, and listeners must hear of it.
    emit hub->ClearUndoStack();
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(can_redo.last().at(0).toBool(), false);
}

}  // namespace
}  // namespace quorvel
