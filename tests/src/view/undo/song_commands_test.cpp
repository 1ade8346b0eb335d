/*
 * Checks the undoable edits of the song's own lists (beats, tempos, marks, keys) and of the piano
 * grid. A list command is a pair of snapshots: capture with true, edit the work directly, capture
 * with false, then push. The push runs redo, which writes the after list into the work again, and
 * undo writes the before list. The other tests follow what such a rewrite sets off: rap pitches,
 * dirty patterns, clip positions and note validation.
 */
#include <QSignalSpy>

#include "undo_fixture.h"
#include "view/undo/command/song/piano_cell_command.h"
#include "view/undo/command/song/song_beat_edit_command.h"
#include "view/undo/command/song/song_mark_edit_cmd.h"
#include "view/undo/command/song/song_tempo_edit_command.h"
#include "view/undo/command/song/song_tone_edit_command.h"

namespace quorvel {
namespace {

class SongCommandsTest : public test::UndoTest {};

TEST_F(SongCommandsTest, TheAfterCaptureNamesEveryEntryInListOrder) {
    auto* beats = new SongBeatEditCommand();
    EXPECT_EQ(beats->text(), QStringLiteral("编辑节拍"));
    // The before capture must come ahead of the edit, since it reads the work as it stands; the
    // after capture also renames the command from the list it finds.
    SongBeatEditCommand::CaptureBeats(beats, true);
    work->AddBeat(4, 3, 4);
    SongBeatEditCommand::CaptureBeats(beats, false);
    EXPECT_EQ(beats->text(), QStringLiteral("编辑拍号(4/4,3/4)"));
    Push(beats);

    // The first round sets the 120 bpm already in force, so before and after are equal, and the
    // push must still count as a step. The text drops a needless decimal: 120, but 96.5.
    for (const float bpm : {120.0f, 96.5f}) {
        auto* tempos = new SongTempoEditCommand();
        SongTempoEditCommand::CaptureTempos(tempos, true);
        work->ModifyTempo(0, bpm);
        SongTempoEditCommand::CaptureTempos(tempos, false);
        EXPECT_EQ(tempos->text(), QStringLiteral("编辑速度(%1)").arg(bpm == 120.0f ? "120" : "96.5"));
        Push(tempos);
    }

    auto* marks = new SongMarkEditCmd();
    EXPECT_EQ(marks->text(), QString());
    SongMarkEditCmd::CaptureMarks(marks, true);
    // The before capture names the command as well, and an empty list leaves the brackets empty.
    EXPECT_EQ(marks->text(), QStringLiteral("编辑标记()"));
    work->AddMark(0, QStringLiteral("前奏"));
    work->AddMark(1920, QStringLiteral("主歌"));
    SongMarkEditCmd::CaptureMarks(marks, false);
    EXPECT_EQ(marks->text(), QStringLiteral("编辑标记(前奏,主歌)"));
    // The snapshot has to hold its own marks. If it shared them with the work, this later change
    // would leak into the after state and be replayed by redo.
    work->GetMark(0)->set_text(QStringLiteral("changed behind the command"));
    EXPECT_EQ(marks->after().at(0)->text(), QStringLiteral("前奏"));
    Push(marks);

    auto* tones = new SongToneEditCommand();
    SongToneEditCommand::CaptureTones(tones, true);
    work->ModifyTone(0, QStringLiteral("D大调"));
    SongToneEditCommand::CaptureTones(tones, false);
    EXPECT_EQ(tones->text(), QStringLiteral("编辑调号(D大调)"));
    Push(tones);
    // One beat step, two tempo steps, one mark step and one key step.
    EXPECT_EQ(stack()->count(), 5);  // the unchanged 120 bpm is a step too

    // Undoing everything gives back the lists as they were, as new entries.
    while (stack()->canUndo()) {
        Undo();
    }
    EXPECT_EQ(work->beat_count(), 1);
    EXPECT_EQ(work->mark_count(), 0);
    EXPECT_EQ(work->GetTone(0)->text(), QStringLiteral("C"));
    EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), 120.0f);
    while (stack()->canRedo()) {
        Redo();
    }
    ASSERT_EQ(work->mark_count(), 2);
    EXPECT_EQ(work->GetMark(1)->text(), QStringLiteral("主歌"));
    EXPECT_FLOAT_EQ(work->GetTempo(0)->bpm(), 96.5f);
    EXPECT_EQ(work->GetBeat(1)->pos(), 4);
}

TEST_F(SongCommandsTest, AKeyChangeRendersOnlyRapPatternsAgain) {
    auto rap_track = AddSingTrack();
    rap_track->set_is_rap_track(true);
    auto rap = std::make_shared<SingPattern>(0, 3840);
    rap->set_rap_type(SingPattern::kRapRhythm);
    rap_track->AddPattern(rap);
    auto rap_note = std::make_shared<Note>(0, 480, 60);
    rap->AddNote(rap_note);
    auto sung = std::make_shared<SingPattern>(0, 3840);
    AddSingTrack()->AddPattern(sung);
    // Fixes the base pitch for the key of C as the reference, before the dirty flags are cleared
    // so that marks left by the setup do not count.
    work->UpdateAllRapPitches();
    const int pitch_in_c = rap_note->rap_base_pitch();
    rap->is_dirty = false;
    sung->is_dirty = false;

    QSignalSpy state(control, &AudioControl::StateChanged);
    test::RenderingRequests bus;
    auto* tones = new SongToneEditCommand();
    SongToneEditCommand::CaptureTones(tones, true);
    work->ModifyTone(0, QStringLiteral("F♯大调"));
    SongToneEditCommand::CaptureTones(tones, false);
    work->ModifyTone(0, QStringLiteral("C"));  // the redo of the push writes the after state
    Push(tones);
    EXPECT_TRUE(rap->is_dirty);
    EXPECT_FALSE(sung->is_dirty);
    EXPECT_NE(rap_note->rap_base_pitch(), pitch_in_c);
    // The push is reported as a single state change.
    EXPECT_EQ(state.count(), 1);
    EXPECT_TRUE(bus.requests.isEmpty());  // no flags: nothing interrupted

    Undo();
    EXPECT_EQ(rap_note->rap_base_pitch(), pitch_in_c);
}

TEST_F(SongCommandsTest, ATempoRedoResendsPatternsAndValidatesEveryNote) {
    const QString path = MakeTone(QStringLiteral("a.wav"), 4.0);
    auto audio_track = AddAudioTrack();
    auto clip = std::make_shared<AudioPattern>(path, QString(), 1920, 3840, 0, 3840);
    audio_track->AddPattern(clip);
    auto sing = AddSingTrack();
    auto phrase = std::make_shared<SingPattern>(0, 3840);
    sing->AddPattern(phrase);
    // A beat is 480 ticks, so 48 ticks is a tenth of a beat: 50 ms at 120 bpm and 100 ms at 60
    // bpm, where the note becomes valid without being edited.
    auto short_note = std::make_shared<Note>(0, 48, 60);  // 50 ms at 120 bpm: too short
    phrase->AddNote(short_note);
    bridge->AddTrack(audio_track, false);
    bridge->AddTrack(sing, true);
    work->ValidateAllNotes();
    ASSERT_EQ(short_note->validate_state(), Note::kBadLength);

    auto* tempos = new SongTempoEditCommand();
    SongTempoEditCommand::CaptureTempos(tempos, true);
    work->ModifyTempo(0, 60.0f);
    SongTempoEditCommand::CaptureTempos(tempos, false);
    Push(tempos);
    // Audio clips keep their time, not their tick: 1920 ticks at 120 bpm and 960 ticks at 60 bpm
    // are both 2 s.
    EXPECT_EQ(clip->real_pos(), 960);  // the clip stays at 2 s
    EXPECT_EQ(short_note->validate_state(), Note::kValid);

    Undo();
    EXPECT_EQ(clip->real_pos(), 1920);
    EXPECT_EQ(short_note->validate_state(), Note::kBadLength);
}

TEST_F(SongCommandsTest, TheGridDivisionComesBackOnUndo) {
    // Matches the old value given to the command, which takes both values up front instead of
    // capturing them.
    work->set_piano_cells(4);
    QSignalSpy state(control, &AudioControl::StateChanged);
    auto* cells = new PianoCellCommand(4, 16);
    EXPECT_EQ(cells->text(), QStringLiteral("编辑分割"));
    Push(cells);
    EXPECT_EQ(work->piano_cells(), 16);
    Undo();
    EXPECT_EQ(work->piano_cells(), 4);
    // One change from the redo inside the push and one from the undo.
    EXPECT_EQ(state.count(), 2);
}

}  // namespace
}  // namespace quorvel
