/*
 * Applies 500 random edits to a loaded work, undoes them all, then redoes them all, and compares
 * saved files byte by byte at each end. The fixture builds a work, saves it and loads it back, and
 * the editor then works on the loaded copy. Each edit reads the model's present state, fills an
 * undo command with old and new values and pushes it, so later edits build on the results of
 * earlier ones. An edit that finds nothing to work on reports false and is not counted. One seeded
 * generator drives all the choices.
 */
#include <QFile>

#include <algorithm>
#include <optional>
#include <random>

#include "undo_fixture.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "view/undo/command/note/note_geometry_cmd.h"
#include "view/undo/command/note/note_lyric_cmd.h"
#include "view/undo/command/params/curve_edit_command.h"
#include "view/undo/command/params/vibrato_edit_command.h"
#include "view/undo/command/pattern/pattern_changed_cmd.h"
#include "view/undo/command/pattern/pattern_geometry_cmd.h"
#include "view/undo/command/song/song_beat_edit_command.h"
#include "view/undo/command/song/song_mark_edit_cmd.h"
#include "view/undo/command/song/song_tempo_edit_command.h"
#include "view/undo/command/song/song_tone_edit_command.h"
#include "view/undo/command/track/track_changed_cmd.h"
#include "view/undo/command/track/track_index_cmd.h"
#include "view/undo/command/track/track_solo_mute_cmd.h"
#include "view/undo/command/track/track_volume_command.h"
#include "works/bean/vibrato.h"
#include "works/project/project_file_manager.h"

namespace quorvel {
namespace {

// Random edits of a saved work through the commands, as a user would make them:
// each builds its command from the model's current state and pushes it.
class RandomEditor {
public:
    // The two state pointers are borrowed, not owned, and are handed on to the commands, so they
    // must outlive the editor.
    RandomEditor(std::uint32_t seed, const std::shared_ptr<Work>& work, test::FakePianoState* piano,
                 test::FakeTrackState* state)
        : random_(seed), work_(work), piano_(piano), state_(state) {}

    // Pushes one edit; false when the chosen kind had nothing to work on.
    bool EditOnce() {
        // Below(18) yields 0 to 17, so each numbered kind has a chance of 1 in 18, while volume
        // and mute share the last slot at 1 in 36 each.
        switch (Below(18)) {
            case 0: return AddNote();
            case 1: return MoveNote();
            case 2: return ResizeNote();
            case 3: return DeleteNote();
            case 4: return EditLyric();
            case 5: return EditCurve();
            case 6: return EditVibrato();
            case 7: return EditTempo();
            case 8: return EditSignature();
            case 9: return EditKey();
            case 10: return EditMark();
            case 11: return AddTrack();
            case 12: return MoveTrack();
            case 13: return DeleteTrack();
            case 14: return AddPattern();
            case 15: return MoveOrResizePattern();
            case 16: return DeletePattern();
            default: return Below(2) == 0 ? ChangeVolume() : ToggleMute();
        }
    }

private:
    using PatternOnTrack = std::pair<std::shared_ptr<SingTrack>, std::shared_ptr<SingPattern>>;

    // Gives 0 to bound - 1, so bound must be at least 1: Below(1) is always 0, and Below(0) would
    // ask for an invalid range. That is why callers check for empty lists and missing room first.
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    static void Push(QUndoCommand* command) { emit Singleton<UndoModuleService>::Instance()->PushCommand(command); }

    // Collected afresh on each call, because earlier edits may have added, removed or moved
    // tracks. The cast is unchecked and relies on GetSingTracks() giving nothing but SingTrack
    // objects.
    QList<std::shared_ptr<SingTrack>> SingTracks() const {
        QList<std::shared_ptr<SingTrack>> tracks;
        for (const std::shared_ptr<Track>& track : work_->GetSingTracks()) {
            tracks << std::static_pointer_cast<SingTrack>(track);
        }
        return tracks;
    }
    // Flattens the patterns of all singing tracks into one list before drawing, so each pattern is
    // equally likely, and a track with four patterns is hit four times as often as a track with
    // one.
    std::optional<PatternOnTrack> RandomPattern() {
        QList<PatternOnTrack> all;
        for (const std::shared_ptr<SingTrack>& track : SingTracks()) {
            for (const std::shared_ptr<Pattern>& pattern : track->patterns()) {
                all << PatternOnTrack{track, std::static_pointer_cast<SingPattern>(pattern)};
            }
        }
        if (all.isEmpty()) {
            return std::nullopt;
        }
        return all.at(Below(static_cast<int>(all.size())));
    }
    // The piano roll shows the pattern the note commands are built on.
    std::optional<PatternOnTrack> ShowRandomPattern() {
        // Showing a pattern is not an undo step of its own, so a later edit may have put another
        // pattern on show by the time this one is undone.
        std::optional<PatternOnTrack> chosen = RandomPattern();
        if (chosen) {
            piano_->SwitchPattern(chosen->first, chosen->second);
        }
        return chosen;
    }
    // Null stands for a pattern without notes, which is normal for one that AddPattern or AddTrack
    // has just made; callers turn it into a refused edit.
    std::shared_ptr<Note> RandomNote(const SingPattern& pattern) {
        return pattern.note_count() == 0 ? nullptr : pattern.notes().at(Below(pattern.note_count()));
    }
    // A start no other note of the pattern has (equal starts have no defined
    // order), leaving room for the length inside the content.
    std::optional<int> FreeStart(const SingPattern& pattern, int length) {
        // Keeps the bound of the draw below at 1 or more. With a real_dur of 7680 and a length of
        // 720, starts run from 0 to 6959, so the note ends at 7679 at the latest.
        if (pattern.real_dur() <= length) {
            return std::nullopt;
        }
        // Gives up after 20 taken starts, so a crowded pattern leads to a refused edit and not to
        // an endless search.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int start = Below(pattern.real_dur() - length);
            // When a note is being moved, its own present start counts as taken too, so a move
            // always changes the start.
            const bool taken = std::any_of(pattern.notes().cbegin(), pattern.notes().cend(),
                                           [start](const std::shared_ptr<Note>& note) { return note->start() == start; });
            if (!taken) {
                return start;
            }
        }
        return std::nullopt;
    }

    bool AddNote() {
        const auto shown = ShowRandomPattern();
        // Lengths run from 60 to 659 and keys from 40 to 79. The length is drawn first because
        // FreeStart needs it to know how much room to leave.
        const int length = 60 + Below(600);
        const std::optional<int> start = shown ? FreeStart(*shown->second, length) : std::nullopt;
        if (!start) {
            return false;
        }
        Push(new NoteChangedCmd(piano_, std::make_shared<Note>(*start, length, 40 + Below(40))));
        return true;
    }
    bool MoveNote() {
        const auto shown = ShowRandomPattern();
        const std::shared_ptr<Note> note = shown ? RandomNote(*shown->second) : nullptr;
        // A note can be set only if a pattern was shown, so testing the note is enough before
        // reading *shown.
        const std::optional<int> start = note ? FreeStart(*shown->second, note->width()) : std::nullopt;
        if (!start) {
            return false;
        }
        auto* move = new NoteGeometryCmd(piano_, note);
        // QUndoStack::push() runs redo() at once, so the old values have to be read from the note
        // before the command is pushed.
        move->SetOldValues(note->start(), note->width(), note->key_index());
        // Shifts the key by -4 to +4 and holds it within 24 to 95: key 94 with a shift of +3 stops
        // at 95. A shift of 0 is fine, as the start has changed anyway.
        move->SetNewValues(*start, note->width(), std::clamp(note->key_index() + Below(9) - 4, 24, 95));
        Push(move);
        return true;
    }
    bool ResizeNote() {
        const auto shown = ShowRandomPattern();
        const std::shared_ptr<Note> note = shown ? RandomNote(*shown->second) : nullptr;
        // Needs more than 15 ticks between the note's start and the end of the content, or the
        // draw for the new width would have no range. It also refuses a note that begins at or
        // past the end.
        if (note == nullptr || note->start() + 15 >= shown->second->real_dur()) {
            return false;
        }
        auto* resize = new NoteGeometryCmd(piano_, note);
        resize->SetOldValues(note->start(), note->width(), note->key_index());
        // For a note at 6720 in a content of 7680 the bound is 945, giving widths from 15 to 959,
        // so the note ends at 7679 at the latest.
        resize->SetNewValues(note->start(), 15 + Below(shown->second->real_dur() - note->start() - 15),
                             note->key_index());
        Push(resize);
        return true;
    }
    bool DeleteNote() {
        const auto shown = ShowRandomPattern();
        const std::shared_ptr<Note> note = shown ? RandomNote(*shown->second) : nullptr;
        if (note == nullptr) {
            return false;
        }
        // The real work sits in a child command. The parent owns it and runs it on undo and redo,
        // so only the parent is pushed and the stack counts one step.
        auto* parent = new QUndoCommand(QStringLiteral("删除音符"));
        (new NoteChangedCmd(piano_, note, parent))->SetIsDelete(true);
        Push(parent);
        return true;
    }
    bool EditLyric() {
        static const QStringList kLyrics = {QStringLiteral("你"), QStringLiteral("好"), QStringLiteral("啊"),
                                            QStringLiteral("-")};
        // The new lyric may equal the old one; the edit is still pushed and counted.
        const auto shown = ShowRandomPattern();
        const std::shared_ptr<Note> note = shown ? RandomNote(*shown->second) : nullptr;
        if (note == nullptr) {
            return false;
        }
        auto* parent = new QUndoCommand(QStringLiteral("音符歌词修改"));
        auto* lyric = new NoteLyricCmd(piano_, note, parent);
        lyric->SetOldValues(note->GetLyric(), note->pronouncing());
        const QString text = kLyrics.at(Below(static_cast<int>(kLyrics.size())));
        // Each character gets the same pronunciation, right or not, while "-" is its own. What
        // matters here is that text and pronunciation change and come back together.
        lyric->SetNewValues(text, text == QStringLiteral("-") ? QStringLiteral("-") : QStringLiteral("ni"));
        Push(parent);
        return true;
    }
    bool EditCurve() {
        const auto shown = ShowRandomPattern();
        if (!shown || shown->second->real_dur() < 2) {
            return false;
        }
        const std::shared_ptr<SingPattern>& pattern = shown->second;
        const int type = Below(3);
        const int start = Below(pattern->real_dur());
        // Limits the stretch to 400 values and to what is left of the content. With a real_dur of
        // 7680 and a start of 7500, at most 180 values are left, so the last index is 7679.
        const int count = 1 + Below(std::min(400, pattern->real_dur() - start));
        // One time in five the whole stretch is set to -1. Otherwise type 0 gets 40.0 to 79.9 and
        // the other two types get 0.00 to 1.99.
        const float value = Below(5) == 0 ? -1.0f : (type == 0 ? 40.0f + Below(400) * 0.1f : Below(200) * 0.01f);
        // Takes the old values from exactly the stretch about to be overwritten, before the push
        // changes it. Old and new lists must cover the same positions for undo to fit.
        const QList<float> old_values = pattern->GetCurve(type)->mid(start, count);
        Push(new CurveEditCommand(piano_, pattern, start, type, old_values, QList<float>(count, value)));
        return true;
    }
    bool EditVibrato() {
        const auto shown = ShowRandomPattern();
        const std::shared_ptr<Note> note = shown ? RandomNote(*shown->second) : nullptr;
        if (note == nullptr) {
            return false;
        }
        auto fresh = std::make_shared<Vibrato>(0.1f * Below(5), 0.9f, 4.0f + Below(40) * 0.1f, 0.1f * Below(10),
                                               0.0f, 0.1f, 0.5f, 0.1f, 0.5f);
        // The old side is a new Vibrato built from the note's present one, and it must be made
        // before the push puts the fresh values in.
        Push(new VibratoEditCommand(nullptr, note, std::make_shared<Vibrato>(note->vibrato()), fresh));
        return true;
    }
    // Unlike the note edits, this changes the work directly between two captures: true records the
    // state before, false the state after. The redo() that runs on push therefore meets a work
    // that already holds the new tempos, and swapping the order of these steps would record the
    // wrong states.
    bool EditTempo() {
        auto* tempos = new SongTempoEditCommand();
        SongTempoEditCommand::CaptureTempos(tempos, true);
        const float bpm = 60.0f + Below(240) * 0.5f;
        // Index 0 is never removed: with three tempos the draw gives 1 or 2. It can still get a
        // new bpm through ModifyTempo, and added tempos start at tick 480, so none is placed at 0.
        if (Below(3) == 0 && work_->tempo_count() > 1) {
            work_->RemoveTempo(1 + Below(work_->tempo_count() - 1));
        } else if (Below(2) == 0) {
            work_->AddTempo(480 * (1 + Below(200)), bpm);
        } else {
            work_->ModifyTempo(Below(work_->tempo_count()), bpm);
        }
        SongTempoEditCommand::CaptureTempos(tempos, false);
        Push(tempos);
        return true;
    }
    bool EditSignature() {
        auto* beats = new SongBeatEditCommand();
        SongBeatEditCommand::CaptureBeats(beats, true);
        // Follows the capture, change, capture, push order of EditTempo, and likewise spares index
        // 0. New signatures go to positions 1 to 40 with 2 to 7 beats over 4 or 8.
        if (Below(3) == 0 && work_->beat_count() > 1) {
            work_->RemoveBeat(1 + Below(work_->beat_count() - 1));
        } else {
            work_->AddBeat(1 + Below(40), 2 + Below(6), Below(2) == 0 ? 4 : 8);
        }
        SongBeatEditCommand::CaptureBeats(beats, false);
        Push(beats);
        return true;
    }
    bool EditKey() {
        static const QStringList kKeys = {QStringLiteral("C大调"), QStringLiteral("D大调"), QStringLiteral("F♯大调"),
                                          QStringLiteral("A小调")};
        auto* tones = new SongToneEditCommand();
        SongToneEditCommand::CaptureTones(tones, true);
        const QString key = kKeys.at(Below(static_cast<int>(kKeys.size())));
        if (Below(2) == 0) {
            // Needs at least one key to draw from. The saved work starts with one and no edit here
            // removes any.
            work_->ModifyTone(Below(work_->tone_count()), key);
        } else {
            work_->AddTone(1 + Below(40), key);
        }
        SongToneEditCommand::CaptureTones(tones, false);
        Push(tones);
        return true;
    }
    bool EditMark() {
        auto* marks = new SongMarkEditCmd();
        SongMarkEditCmd::CaptureMarks(marks, true);
        // Here index 0 may go as well, so the list can run empty; the count check then turns the
        // edit into an addition. Marks land on multiples of 120, and two may share a tick.
        if (Below(3) == 0 && work_->mark_count() > 0) {
            work_->RemoveMark(Below(work_->mark_count()));
        } else {
            work_->AddMark(120 * Below(1000), QStringLiteral("标记%1").arg(Below(100)));
        }
        SongMarkEditCmd::CaptureMarks(marks, false);
        Push(marks);
        return true;
    }
    bool AddTrack() {
        // The limit counts the audio track too. It keeps the work from growing without end over
        // hundreds of edits.
        if (work_->track_count() >= 8) {
            return false;
        }
        auto track = std::make_shared<SingTrack>(QStringLiteral("#3366FF"), QStringLiteral("singer"));
        track->set_name(QStringLiteral("新轨道%1").arg(Below(100)));
        track->AddPattern(std::make_shared<SingPattern>(1920 * Below(20), 3840));
        auto* add = new TrackChangedCmd(state_, track);
        // False makes this an insertion; DeleteTrack uses the same command with true. The index
        // runs from 0 to the present count, where the count itself means after the last track.
        add->SetValues(false, Below(work_->track_count() + 1));
        Push(add);
        return true;
    }
    bool MoveTrack() {
        if (work_->track_count() < 2) {
            return false;
        }
        auto* move = new TrackIndexCmd(state_);
        const int from = Below(work_->track_count());
        move->SetFromIndex(from);
        // Never picks the same place twice. With four tracks and from at 3, the sum is 4 to 6, and
        // the remainder gives 0 to 2.
        move->SetToIndex((from + 1 + Below(work_->track_count() - 1)) % work_->track_count());
        Push(move);
        return true;
    }
    // Singing tracks only: an audio clip's ticks are derived again from its
    // seconds when its track comes back, which a tempo edit in between may round.
    bool DeleteTrack() {
        const QList<std::shared_ptr<SingTrack>> tracks = SingTracks();
        // At least one singing track is left standing, which also means the work never runs out of
        // tracks for ChangeVolume and ToggleMute.
        if (tracks.size() < 2) {
            return false;
        }
        const std::shared_ptr<SingTrack> track = tracks.at(Below(static_cast<int>(tracks.size())));
        auto* deletion = new TrackChangedCmd(state_, track);
        // The index counts all tracks, audio included, so it can differ from the position in the
        // list above. It must be read before the push, while the track is still in the work.
        deletion->SetValues(true, work_->IndexOfTrack(track));
        Push(deletion);
        return true;
    }
    bool AddPattern() {
        const QList<std::shared_ptr<SingTrack>> tracks = SingTracks();
        if (tracks.isEmpty()) {
            return false;
        }
        // The new pattern has no notes and may overlap others on its track. Positions run from 0
        // to 95520 and lengths from 960 to 5280.
        auto pattern = std::make_shared<SingPattern>(480 * Below(200), 960 + 480 * Below(10));
        Push(new PatternChangedCmd(state_, tracks.at(Below(static_cast<int>(tracks.size()))), pattern));
        return true;
    }
    bool MoveOrResizePattern() {
        const std::optional<PatternOnTrack> chosen = RandomPattern();
        if (!chosen) {
            return false;
        }
        const std::shared_ptr<SingPattern>& pattern = chosen->second;
        auto* parent = new QUndoCommand(QStringLiteral("分片位置、长度改变"));
        auto* geometry = new PatternGeometryCmd(state_, pattern, parent);
        geometry->SetOldValues(pattern->real_pos(), pattern->real_dur(), pattern->play_pos(), pattern->play_dur());
        if (Below(2) == 0) {
            geometry->SetNewValues(240 * Below(400), pattern->real_dur(), pattern->play_pos(), pattern->play_dur());
        } else {
            // Lengths run from 480 to 9840, and the played part is reset to the whole content. A
            // pattern cut to 480 can then refuse AddNote, whose lengths reach 659.
            const int real_dur = 480 + 240 * Below(40);
            geometry->SetNewValues(pattern->real_pos(), real_dur, 0, real_dur);
        }
        Push(parent);
        return true;
    }
    bool DeletePattern() {
        const std::optional<PatternOnTrack> chosen = RandomPattern();
        if (!chosen) {
            return false;
        }
        // The last pattern may go too. Edits that need one are then refused until AddPattern or
        // AddTrack brings a new one.
        auto* removal = new PatternChangedCmd(state_, chosen->first, chosen->second);
        removal->SetIsDelete(true);
        Push(removal);
        return true;
    }
    bool ChangeVolume() {
        const std::shared_ptr<Track> track = work_->GetTrack(Below(work_->track_count()));
        auto* volume = new TrackVolumeCommand(state_, track);
        volume->SetOldValues(track->volume());
        // Half steps from -20.0 to 6.0, on any track, audio included.
        volume->SetNewValues(-20.0f + Below(53) * 0.5f);
        Push(volume);
        return true;
    }
    bool ToggleMute() {
        const std::shared_ptr<Track> track = work_->GetTrack(Below(work_->track_count()));
        auto* mute = new TrackSoloMuteCmd(state_, track);
        mute->SetOldValues(track->solo(), track->mute());
        // The command carries solo and mute together, so the present solo value is passed on
        // unchanged while mute flips.
        mute->SetNewValues(track->solo(), !track->mute());
        Push(mute);
        return true;
    }

    // All draws share this engine, so adding, dropping or reordering a single Below() call changes
    // every later edit for a given seed.
    std::mt19937 random_;
    std::shared_ptr<Work> work_;
    test::FakePianoState* piano_;
    test::FakeTrackState* state_;
};

class UndoPropertyTest : public test::UndoTest {
protected:
    // A saved work of three singing tracks (notes, curves, vibratos) and an
    // audio track, opened from its file and loaded into the engine.
    void OpenSavedWork() {
        auto made = std::make_shared<Work>();
        made->AddTempo(0, 120.0f);
        made->AddTempo(7680, 90.0f);
        made->AddBeat(0, 4, 4);
        made->AddTone(0, QStringLiteral("C大调"));
        made->AddMark(1920, QStringLiteral("主歌"));
        made->set_duration(115200);
        for (int t = 0; t < 3; ++t) {
            auto track = std::make_shared<SingTrack>(QStringLiteral("#FF0000"), QStringLiteral("singer"));
            track->set_name(QStringLiteral("轨道%1").arg(t));
            track->set_is_rap_track(t == 2);
            for (int p = 0; p < 2; ++p) {
                auto pattern = std::make_shared<SingPattern>(7680 * p + 480 * t, 7680);
                // Eight notes of 720 ticks start 960 apart, from 0 to 6720, so the last ends at
                // 7440 inside the 7680 content, and the gaps leave free starts for new notes.
                for (int n = 0; n < 8; ++n) {
                    auto note = std::make_shared<Note>(n * 960, 720, 55 + n);
                    note->vibrato()->Set(0.2f, 0.9f, 5.0f, 0.5f, 0.0f, 0.1f, 0.5f, 0.1f, 0.5f);
                    pattern->AddNote(note);
                }
                // Fills positions 100 to 899 of curve 2, which therefore must already hold at
                // least 900 values.
                std::fill(pattern->GetCurve(2)->begin() + 100, pattern->GetCurve(2)->begin() + 900, 1.25f);
                track->AddPattern(pattern);
            }
            made->AddTrack(track);
        }
        auto audio_track = std::make_shared<AudioTrack>();
        audio_track->AddPattern(std::make_shared<AudioPattern>(MakeTone(QStringLiteral("bgm.wav"), 3.0), QString(),
                                                               1920, 2880, 0, 2880));
        made->AddTrack(audio_track);
        ASSERT_TRUE(ProjectFileManager::Save(made, ProjectPath()));

        // From here on the test uses the loaded copy, so whatever saving and loading does to the
        // data has happened before the first comparison.
        work = ProjectFileManager::Load(ProjectPath(), nullptr);
        ASSERT_NE(work, nullptr);
        ASSERT_EQ(work->track_count(), 4);
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_work_id++, work);
        for (const std::shared_ptr<Track>& track : work->tracks()) {
            bridge->AddTrack(track, true);
        }
    }

    QString ProjectPath() const { return folder.Path() + QStringLiteral("/property.qvp3"); }
    // Always the same path: the file records where it was saved.
    QByteArray SavedBytes() const {
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(ProjectFileManager::Save(work, ProjectPath()));
        QFile file(ProjectPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    test::FakePianoState piano;
    test::FakeTrackState state;
};

TEST_F(UndoPropertyTest, FiveHundredEditsUndoneAndRedoneSaveTheStartAndTheEndAgain) {
    const QByteArray seed_text = qgetenv("QUORVEL_UNDO_SEED");
    // Without the variable each run gets a new random seed. Text that is not a number becomes seed
    // 0, as toUInt() returns 0 on failure.
    const std::uint32_t seed = seed_text.isEmpty() ? std::random_device()() : seed_text.toUInt();
    SCOPED_TRACE(testing::Message() << "seed " << seed << " (QUORVEL_UNDO_SEED reruns it)");
    // A fatal assertion inside OpenSavedWork() leaves only that function; this wrapper ends the
    // test as well, before it can use a null work.
    ASSERT_NO_FATAL_FAILURE(OpenSavedWork());
    const QByteArray start = SavedBytes();

    RandomEditor editor(seed, work, &piano, &state);
    int edits = 0;
    // Refused edits are tried again with new draws, so the loop ends at exactly 500 pushed edits,
    // however many attempts that takes.
    while (edits < 500) {
        edits += editor.EditOnce() ? 1 : 0;
    }
    // Shows that each edit became exactly one step. Two commands merged into one, or an edit that
    // pushed twice, would break the count and the undo loop below.
    ASSERT_EQ(stack()->count(), 500);
    const QByteArray end = SavedBytes();
    // If the edits left the file as it was, the comparisons below would pass without proving
    // anything.
    ASSERT_NE(end, start);

    for (int i = 0; i < 500; ++i) {
        Undo();
    }
    ASSERT_EQ(stack()->index(), 0);
    // Comparing inside EXPECT_TRUE keeps two whole files out of the failure message, and a
    // mismatch here still lets the redo half run.
    EXPECT_TRUE(SavedBytes() == start) << "500 undos do not give the saved start back";
    for (int i = 0; i < 500; ++i) {
        Redo();
    }
    EXPECT_TRUE(SavedBytes() == end) << "500 redos do not give the end back";
}

}  // namespace
}  // namespace quorvel
