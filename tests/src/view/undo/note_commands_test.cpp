/*
 * Checks the undo commands for notes: adding, deleting, moving and property edits, alone and in
 * batches. A command is created against the fake piano roll, pushed, then undone or redone, and
 * the test compares the pattern's sorted notes, their validity and the calls the roll received. A
 * batch command groups note commands as its children and puts off shared work, such as sorting and
 * repainting, until the end of the step. Commands keep to the pattern they were made for, and the
 * roll and the track view are brought back to it when another one is shown.
 */
#include <QSignalSpy>

#include "models/service/track_module_service.h"
#include "undo_fixture.h"
#include "view/undo/command/note/note_batch.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "view/undo/command/note/note_consonant_cmd.h"
#include "view/undo/command/note/note_geometry_cmd.h"
#include "view/undo/command/note/note_lyric_cmd.h"
#include "view/undo/command/note/note_sp_cmd.h"
#include "view/undo/command/note/note_tone_cmd.h"

namespace quorvel {
namespace {

// A singing pattern of 1920 ticks from tick 0, shown in the fake piano roll.
class NoteCommandsTest : public test::UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        track = AddSingTrack();
        pattern = std::make_shared<SingPattern>(0, 1920);
        track->AddPattern(pattern);
        piano.track = track;
        piano.pattern = pattern;
    }

    // Every call pushes a step of its own and leaves it on the stack, so a later Undo takes back
    // the latest note unless the test has pushed something since.
    std::shared_ptr<Note> AddNote(int start, int length) {
        auto note = std::make_shared<Note>(start, length, 60);
        Push(new NoteChangedCmd(&piano, note));
        return note;
    }

    test::FakePianoState piano;
    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> pattern;
};

TEST_F(NoteCommandsTest, AddingPastTheEndLengthensTheContentToTheNoteAndUndoKeepsIt) {
    // The last point of the old curve, index 1920, is marked to show that lengthening keeps it.
    pattern->GetCurve(2)->last() = 1.5f;
    pattern->is_dirty = false;
    // The note ends at 1800 + 480 = 2280, so the content grows from 1920 to 2280 and the curves to
    // 2281 points, the new ones undrawn. Only the content grows: the audible window still ends at
    // 1920, and the note counts as outside it.
    const auto note = AddNote(1800, 480);
    EXPECT_EQ(pattern->real_dur(), 2280);
    EXPECT_EQ(pattern->GetCurve(2)->size(), 2281);
    EXPECT_FLOAT_EQ(pattern->GetCurve(2)->at(1920), 1.5f);
    EXPECT_FLOAT_EQ(pattern->GetCurve(2)->at(2280), -1.0f);
    EXPECT_TRUE(pattern->is_dirty);
    ASSERT_EQ(pattern->notes(), (QList<std::shared_ptr<Note>>{note}));
    EXPECT_EQ(piano.items.at(note.get()), true);
    EXPECT_EQ(note->validate_state(), Note::kOutsidePattern);  // past the audible window

    Undo();
    EXPECT_EQ(pattern->note_count(), 0);
    // Undo removes the note but not the added length.
    EXPECT_EQ(pattern->real_dur(), 2280);
    EXPECT_EQ(piano.items.count(note.get()), 0u);
}

TEST_F(NoteCommandsTest, UndoingADeletionPutsTheSameNoteBackSelected) {
    const auto kept = AddNote(0, 480);
    const auto note = AddNote(960, 480);
    note->set_lyric(QStringLiteral("好"));
    note->vibrato()->set_amp(0.8f);
    auto* parent = new QUndoCommand(QStringLiteral("删除音符"));
    auto* deletion = new NoteChangedCmd(&piano, note, parent);
    // The same command class adds and deletes; this flag swaps what redo and undo do. It must be
    // set before the push, because pushing runs the command. The child's own text stays that of
    // adding, so the parent supplies the name of the deletion.
    deletion->SetIsDelete(true);
    EXPECT_EQ(deletion->text(), QStringLiteral("添加音符"));
    Push(parent);
    EXPECT_EQ(pattern->notes(), (QList<std::shared_ptr<Note>>{kept}));

    // Cleared so that the AddNoteItem call found below can only come from the undo. The note
    // returns as the same object, with its lyric and vibrato intact, and its item is selected.
    piano.calls.clear();
    Undo();
    ASSERT_EQ(pattern->notes(), (QList<std::shared_ptr<Note>>{kept, note}));
    EXPECT_EQ(note->GetLyric(), QStringLiteral("好"));
    EXPECT_FLOAT_EQ(note->vibrato()->amp(), 0.8f);
    EXPECT_TRUE(piano.calls.contains(QStringLiteral("AddNoteItem(1)")));
    EXPECT_EQ(piano.items.at(note.get()), true);
}

TEST_F(NoteCommandsTest, ABatchSortsValidatesAndRepaintsOnceAtItsEnd) {
    const auto kept = AddNote(480, 480);
    // Adding the first note has already repainted, so the count starts again from here.
    piano.scene_repaints = 0;
    auto* parent = new NoteBatchCmd(QStringLiteral("粘贴音符"));
    const auto late = std::make_shared<Note>(1200, 480, 60);
    const auto overlapping = std::make_shared<Note>(720, 240, 60);
    const auto early = std::make_shared<Note>(0, 480, 60);
    for (const auto& note : {late, overlapping, early}) {
        // The parent takes ownership of each child, so the pointer need not be kept.
        new NoteChangedCmd(&piano, note, parent);
    }
    Push(parent);
    // The notes go in out of order and come out sorted by start. The one at 720 .. 960 lies inside
    // the kept one at 480 .. 960, so both are marked. The early one ends at 480, exactly where the
    // kept one begins, and touching is not overlapping.
    EXPECT_EQ(pattern->notes(), (QList<std::shared_ptr<Note>>{early, kept, overlapping, late}));
    EXPECT_EQ(early->validate_state(), Note::kValid);
    EXPECT_EQ(kept->validate_state(), Note::kOverlap);
    EXPECT_EQ(overlapping->validate_state(), Note::kOverlap);
    EXPECT_EQ(piano.scene_repaints, 1);

    Undo();
    EXPECT_EQ(pattern->notes(), (QList<std::shared_ptr<Note>>{kept}));
    EXPECT_EQ(kept->validate_state(), Note::kValid);
    EXPECT_EQ(piano.scene_repaints, 2);
}

TEST(NoteBatchTest, DeferredWorkRunsOncePerKeyWhenTheOutermostScopeEnds) {
    QStringList ran;
    // The addresses serve as keys, not the values: both are 0 and still count as two keys.
    const int first = 0;
    const int second = 0;
    // Without an open scope Defer returns false and does not run the function, so the caller has
    // to do the work itself.
    EXPECT_FALSE(NoteBatch::Defer(&first, [&] { ran << QStringLiteral("outside"); }));
    {
        NoteBatch outer;
        {
            NoteBatch inner;
            EXPECT_TRUE(NoteBatch::Defer(&second, [&] { ran << QStringLiteral("second"); }));
            EXPECT_TRUE(NoteBatch::Defer(&first, [&] { ran << QStringLiteral("first"); }));
            EXPECT_TRUE(NoteBatch::Defer(&second, [&] { ran << QStringLiteral("second again"); }));
        }
        // The end of the inner scope runs nothing. At the end of the outer one each key runs once,
        // in the order the keys were first deferred; "second again" is dropped because its key was
        // already waiting.
        EXPECT_TRUE(ran.isEmpty());
    }
    EXPECT_EQ(ran, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
}

TEST_F(NoteCommandsTest, AGeometryEditThatOverlapsMarksTheLaterNoteUntilUndone) {
    const auto first = AddNote(0, 480);
    const auto second = AddNote(960, 480);
    auto* move = new NoteGeometryCmd(&piano, second);
    move->SetOldValues(960, 480, 60);
    // The moved note runs from 240 to 2040. It overlaps the first one, 0 .. 480, and stretches the
    // content from 1920 to 2040.
    move->SetNewValues(240, 1800, 62);
    Push(move);
    EXPECT_EQ(pattern->notes(), (QList<std::shared_ptr<Note>>{first, second}));
    EXPECT_EQ(second->validate_state(), Note::kOverlap);
    EXPECT_EQ(second->key_index(), 62);
    EXPECT_EQ(pattern->real_dur(), 2040);
    EXPECT_TRUE(piano.calls.contains(QStringLiteral("UpdateNoteItem")));

    Undo();
    EXPECT_EQ(second->start(), 960);
    EXPECT_EQ(second->width(), 480);
    EXPECT_EQ(second->key_index(), 60);
    EXPECT_EQ(first->validate_state(), Note::kValid);
    EXPECT_EQ(second->validate_state(), Note::kValid);
    EXPECT_EQ(pattern->real_dur(), 2040);  // not shrunk back

    // A move before its neighbour sorts the notes by start.
    move->SetNewValues(0, 240, 60);
    // An undone command stays on the stack until something new is pushed, so its new values can
    // still be altered for the next redo. With this note moved to 600 and the other redone to 0,
    // the order of the two has to flip.
    first->set_start(600);
    Redo();
    EXPECT_EQ(pattern->notes(), (QList<std::shared_ptr<Note>>{second, first}));
}

TEST_F(NoteCommandsTest, UndoWhileAnotherPatternIsShownBringsTheEditedOneBack) {
    const auto note = AddNote(0, 480);
    auto other = std::make_shared<SingPattern>(7680, 1920);
    track->AddPattern(other);
    piano.SwitchPattern(track, other);
    // The spy starts after the note was added and the pattern switched, so the single signal
    // counted comes from the undo.
    QSignalSpy selected(Singleton<TrackModuleService>::Instance(),
                        &TrackModuleService::SnSwitchPatternSelectedByPianoUndoCmd);
    Undo();
    EXPECT_EQ(piano.pattern, pattern);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<std::shared_ptr<SingPattern>>(), pattern);
    EXPECT_EQ(pattern->note_count(), 0);
}

TEST_F(NoteCommandsTest, AManyNoteEditTellsTheTrackViewItsPatternOncePerStepAndEachTurnOfPattern) {
    auto other = std::make_shared<SingPattern>(7680, 1920);
    track->AddPattern(other);
    QSignalSpy selected(Singleton<TrackModuleService>::Instance(),
                        &TrackModuleService::SnSwitchPatternSelectedByPianoUndoCmd);
    // Returns the patterns announced since the last call and empties the spy, so each check sees
    // only its own step.
    const auto told = [&selected] {
        QList<std::shared_ptr<SingPattern>> patterns;
        for (const QList<QVariant>& arguments : std::as_const(selected)) {
            patterns.append(arguments.at(0).value<std::shared_ptr<SingPattern>>());
        }
        selected.clear();
        return patterns;
    };
    auto* paste = new NoteBatchCmd(QStringLiteral("粘贴音符"));
    QList<std::shared_ptr<Note>> notes;
    // The starts rise, so this list has the same order as the pattern's sorted notes and can be
    // compared with them directly after the redo.
    for (int start : {0, 480, 960}) {
        notes.append(std::make_shared<Note>(start, 480, 60));
        new NoteChangedCmd(&piano, notes.last(), paste);
    }
    Push(paste);
    // Three notes in one batch announce their pattern once, not once per note, even though the
    // roll already shows it.
    EXPECT_EQ(told(), (QList<std::shared_ptr<SingPattern>>{pattern}));

    // Undone while another pattern is shown: the roll and the track view come
    // back to the pasted one once, and every note leaves it.
    piano.SwitchPattern(track, other);
    Undo();
    EXPECT_EQ(piano.pattern, pattern);
    EXPECT_EQ(told(), (QList<std::shared_ptr<SingPattern>>{pattern}));
    EXPECT_EQ(pattern->note_count(), 0);
    EXPECT_TRUE(piano.items.empty());

    piano.SwitchPattern(track, other);
    Redo();
    EXPECT_EQ(piano.pattern, pattern);
    EXPECT_EQ(told(), (QList<std::shared_ptr<SingPattern>>{pattern}));
    EXPECT_EQ(pattern->notes(), notes);
    ASSERT_EQ(piano.items.size(), 3u);
    for (const auto& note : notes) {
        EXPECT_TRUE(piano.items.at(note.get()));
    }

    // A step whose notes go from one pattern to another and back ends with the
    // track view on the pattern of its last note.
    auto* mixed = new NoteBatchCmd;
    for (const auto& shown : {pattern, other, pattern}) {
        // A command takes the pattern the roll shows when it is created, so switching the roll
        // between the constructors spreads the batch over two patterns. Each change from one
        // note's pattern to the next is announced, which gives three signals.
        piano.pattern = shown;
        new NoteChangedCmd(&piano, std::make_shared<Note>(1440, 240, 60), mixed);
    }
    Push(mixed);
    EXPECT_EQ(told(), (QList<std::shared_ptr<SingPattern>>{pattern, other, pattern}));
}

TEST_F(NoteCommandsTest, PropertyCommandsWriteTheirValueAndRefreshTheItem) {
    const auto note = AddNote(0, 480);
    note->set_consonant_len(30);  // automatic
    // The command is made inside the loop, so it reads its old values from the note as the earlier
    // rows left it. The "before" text is compared only after the undo, not ahead of the push.
    struct Row {
        const char* name;
        std::function<QUndoCommand*()> make;
        std::function<QString()> read;
        QString before;
        QString after;
    };
    const Row rows[] = {
        {"lyric",
         [&] {
             auto* command = new NoteLyricCmd(&piano, note);
             command->SetOldValues(note->GetLyric(), note->pronouncing());
             command->SetNewValues(QStringLiteral("你"), QStringLiteral("ni"));
             return command;
         },
         [&] { return note->GetLyric() + QLatin1Char('/') + note->pronouncing(); }, QStringLiteral("啦/la"),
         QStringLiteral("你/ni")},
        {"automatic consonant",
         [&] {
             // The old value is the effective length, 30, which was set as automatic. Undo writes
             // it into the user's length, so that reads 30 afterwards.
             auto* command = new NoteConsonantCmd(&piano, note);
             command->SetOldValues(note->ConsonantLen());
             command->SetNewValues(90);
             return command;
         },
         [&] { return QString::number(note->user_consonant_len()); }, QStringLiteral("30"), QStringLiteral("90")},
        {"breath",
         [&] {
             auto* command = new NoteSpCmd(&piano, note);
             command->SetOldValues(note->SpLen());
             command->SetNewValues(-1);
             return command;
         },
         [&] { return QString::number(note->user_sp_len()); }, QStringLiteral("0"), QStringLiteral("-1")},
        {"tone",
         [&] {
             auto* command = new NoteToneCmd(&piano, note);
             command->SetOldValues(note->tone());
             command->SetNewValues(3);
             return command;
         },
         [&] { return QString::number(note->tone()); }, QStringLiteral("1"), QStringLiteral("3")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, so that an item refresh from an earlier row cannot satisfy the
        // check.
        piano.calls.clear();
        Push(row.make());
        EXPECT_EQ(row.read(), row.after);
        EXPECT_TRUE(piano.calls.contains(QStringLiteral("UpdateNoteItem")));
        Undo();
        EXPECT_EQ(row.read(), row.before);
        Redo();
        EXPECT_EQ(row.read(), row.after);
    }
}

}  // namespace
}  // namespace quorvel
