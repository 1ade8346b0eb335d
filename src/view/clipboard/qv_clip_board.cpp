/*
 * Holds copies of tracks, patterns or notes and turns them into undoable pastes, clones and
 * splits. The methods from Cut to DeSelect only check the state and emit ExcuteOperate; the copy,
 * paste and split methods do the work on what a view hands them. content_ and content_type_ have
 * to change together, because the pastes test both. A paste clones the stored objects again, so
 * one clip can be pasted repeatedly, and its commands share one parent so that they undo as one
 * step. Refusals come before any command is created.
 */
#include "view/clipboard/qv_clip_board.h"

#include <QUndoCommand>

#include <algorithm>
#include <climits>

#include "models/log/log_line.h"
#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/clipboard/note_clip_target.h"
#include "view/edit/audio/audio_control.h"
#include "models/works/current_work.h"
#include "view/undo/command/note/note_batch.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "view/undo/command/params/segment_command.h"
#include "view/undo/command/pattern/pattern_changed_cmd.h"
#include "view/undo/command/pattern_edit_interface.h"
#include "view/undo/command/piano_state_interface.h"
#include "view/undo/command/track/track_changed_cmd.h"
#include "view/undo/command/track_state_interface.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/curve_container.h"
#include "works/bean/model_clone.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

bool IsRapSingPattern(const Pattern& pattern) {
    // A rap_type of -1 marks a pattern that is not rap. The kind is tested first, as the cast is
    // valid only for a sing pattern.
    return pattern.type() == Pattern::kSing && static_cast<const SingPattern&>(pattern).rap_type() != -1;
}

// Whether a pasted pattern may go onto an existing track: same kind, and a rap
// track takes only rap patterns.
bool FitsTrack(const Pattern& pattern, const Track& track) {
    if (pattern.type() != track.type()) {
        return false;
    }
    // The rule goes one way: a sing track that is not a rap track still takes rap patterns through
    // the last return.
    if (track.type() == Track::kSing && static_cast<const SingTrack&>(track).is_rap_track()) {
        return IsRapSingPattern(pattern);
    }
    return true;
}

// Places an audio copy so its audible part starts at tick u, keeping its
// lengths in seconds whatever the tempo there.
void PlaceAudioAt(AudioPattern& pattern, const Work& work, int u) {
    // Works in seconds first. If u falls at 10 s and the audible part begins 2 s into the audio,
    // the whole starts at 8 s.
    const double start = work.TickToTime(u) - pattern.play_offset_time();
    pattern.set_real_start_time(start);
    const int real_pos = work.TimeToTick(start);
    const int play_start = work.TimeToTick(start + pattern.play_offset_time());
    pattern.set_real_pos(real_pos);
    pattern.set_play_pos(play_start - real_pos);
    // Each length in ticks is the difference of two converted positions, never a converted
    // duration, since ticks per second can change along the work. An audible part of 3 s from 10 s
    // spans the ticks between 10 s and 13 s.
    pattern.set_play_dur(work.TimeToTick(start + pattern.play_offset_time() + pattern.play_duration_time()) -
                         play_start);
    pattern.set_real_dur(work.TimeToTick(start + pattern.real_duration_time()) - real_pos);
}

QList<std::shared_ptr<Note>> SortedByStart(QList<std::shared_ptr<Note>> notes) {
    const auto by_start = [](const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
        return a->start() < b->start();
    };
    // The clip keeps its notes sorted: a paste shares its list then instead
    // of copying thousands of notes' handles to sort them again.
    if (!std::is_sorted(notes.cbegin(), notes.cend(), by_start)) {
        // begin() detaches the list from the caller's, which is why the test above uses cbegin().
        // Notes with equal starts keep their order.
        std::stable_sort(notes.begin(), notes.end(), by_start);
    }
    return notes;
}

// The curves a paste of `count` values at `index` covers, as undo must put them
// back. Past the content end, which the pasted notes lengthen, they are the unset
// values the lengthening brings, so the undo leaves no pasted line behind there.
std::shared_ptr<CurveContainer> CurvesUnder(const SingPattern& pattern, int index, int count) {
    std::shared_ptr<CurveContainer> inside = pattern.curves()->Slice(index, count);
    if (inside != nullptr && inside->size() == count) {
        return inside;
    }
    // If the slice gives 40 of 100 values, those fill the front and the other 60 stay as the new
    // container made them.
    auto whole = std::make_shared<CurveContainer>(count);
    if (inside != nullptr && inside->size() > 0) {
        whole->Paste(inside, 0);
    }
    return whole;
}

}  // namespace

// Starts as an empty track list, which PasteTracks turns down.
QvClipBoard::QvClipBoard() : content_(QList<std::shared_ptr<Track>>()) {}

QvClipBoard::~QvClipBoard() = default;

void QvClipBoard::set_focus_type(int type) {
    focus_ = type;
    emit FocusChanged(type);
    // What can be copied, split or pasted depends on the focus, so listeners are told to ask again
    // after it is stored.
    emit RefreshOperateCanUse();
    QV_DEBUG(LOG_CAT_WORK) << "qv clip change focus: " << type;
}

bool QvClipBoard::EditingAllowed() const { return !Singleton<AudioControl>::Instance()->IsEditingBlocked(); }

bool QvClipBoard::CanCopy() const {
    // A missing probe refuses the copy even when the focus is on another kind.
    if (!EditingAllowed() || !track_probe_ || !pattern_probe_ || !note_probe_) {
        return false;
    }
    // Every probe is asked whatever the focus.
    const bool tracks = track_probe_();
    const bool patterns = pattern_probe_();
    const bool notes = note_probe_();
    return (focus_ == kClipTracks && tracks) || (focus_ == kClipPatterns && patterns) ||
           (focus_ == kClipNotes && notes);
}

// Tracks cannot be split, so a focus on tracks gives false whatever is selected.
bool QvClipBoard::CanSplit() const {
    if (!EditingAllowed()) {
        return false;
    }
    const bool patterns = Ask(pattern_probe_);
    const bool notes = Ask(note_probe_);
    return (focus_ == kClipPatterns && patterns) || (focus_ == kClipNotes && notes);
}

bool QvClipBoard::CanPaste() const {
    // Copied patterns, for example, can be pasted only while patterns have the focus. The range
    // test refuses other values that happen to be equal on both sides. An empty clip can pass
    // here; the paste methods turn it down.
    return EditingAllowed() && content_type_ == focus_ && content_type_ >= kClipTracks && content_type_ <= kClipNotes;
}

void QvClipBoard::Cut() {
    if (CanCopy()) {
        emit ExcuteOperate(focus_, kClipCut);
        // The clip changed as with a copy: the Edit entries' paste follows it.
        emit RefreshOperateCanUse();
    }
}

void QvClipBoard::Copy() {
    if (CanCopy()) {
        emit ExcuteOperate(focus_, kClipCopy);
        emit RefreshOperateCanUse();
    }
}

void QvClipBoard::Paste() {
    if (CanPaste()) {
        emit ExcuteOperate(focus_, kClipPaste);
    }
}

void QvClipBoard::Clone() {
    // Asks for a selection, as a copy does, and not for a fitting clip, so Clone is available when
    // CanPaste is false.
    if (CanCopy()) {
        emit ExcuteOperate(focus_, kClipClone);
    }
}

void QvClipBoard::Delete() {
    if (CanCopy()) {
        emit ExcuteOperate(focus_, kClipDelete);
    }
}

void QvClipBoard::Split() {
    if (CanSplit()) {
        emit ExcuteOperate(focus_, kClipSplit);
    }
}

void QvClipBoard::SelectAll() {
    // Needs only a focus: neither a selection nor EditingAllowed is asked for here.
    if (focus_ != kClipNone) {
        emit ExcuteOperate(focus_, kClipSelectAll);
    }
}

void QvClipBoard::DeSelect() {
    if (focus_ != kClipNone) {
        emit ExcuteOperate(focus_, kClipDeselect);
    }
}

// A stack, so saves can nest. The pastes called with is_clone read content_ too, so a caller can
// wrap such a copy and paste in this pair and get the earlier clip back.
void QvClipBoard::SaveContent() { history_.append({content_type_, content_}); }

void QvClipBoard::RestoreContent() {
    // Without a matching save the present clip stays as it is.
    if (history_.isEmpty()) {
        return;
    }
    auto [type, content] = history_.takeLast();
    content_type_ = type;
    content_ = std::move(content);
}

int QvClipBoard::PlayheadTick() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    // The playhead is kept as a time and converted through the work, so the tick follows that
    // work's tempo.
    return work == nullptr ? 0 : work->TimeToTick(Singleton<AudioControl>::Instance()->play_pos());
}

// --- Copies ---

void QvClipBoard::CopyTracks(const QList<std::shared_ptr<Track>>& tracks) {
    QList<std::shared_ptr<Track>> copies;
    for (const std::shared_ptr<Track>& track : tracks) {
        // Stores clones, so later edits to the tracks do not reach the clip. A track that cannot
        // be cloned is left out.
        if (std::shared_ptr<Track> copy = CloneTrack(track)) {
            copies.append(copy);
        }
    }
    content_ = copies;
    content_type_ = kClipTracks;
}

void QvClipBoard::CopyPatterns(const QList<std::shared_ptr<Pattern>>& patterns) {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    QList<std::shared_ptr<Pattern>> copies;
    for (const std::shared_ptr<Pattern>& pattern : patterns) {
        std::shared_ptr<Pattern> copy = ClonePattern(pattern);
        if (copy == nullptr) {
            continue;
        }
        // The row is looked up from the original's track and kept on the copy, because
        // PastePatterns uses it to restore the spacing between rows.
        const int row = work == nullptr ? -1 : work->IndexOfTrack(work->FindTrack(pattern->id.track_id));
        copy->set_track_index(row);
        copies.append(copy);
    }
    content_ = copies;
    content_type_ = kClipPatterns;
}

void QvClipBoard::CopyNotes(const QList<std::shared_ptr<Note>>& notes, const NoteClipTarget& target) {
    NoteClip clip;
    for (const std::shared_ptr<Note>& note : SortedByStart(notes)) {
        if (std::shared_ptr<Note> copy = CloneNote(note)) {
            clip.notes.append(copy);
        }
    }
    // Without a shown pattern the clip keeps its notes but no curves, and PasteNotes then skips
    // the curve step.
    const std::shared_ptr<SingPattern> pattern =
        target.piano_state() == nullptr ? nullptr : target.piano_state()->CurrentPattern();
    if (!clip.notes.isEmpty() && pattern != nullptr) {
        // Up to the end of the note that starts last, even when an earlier one ends later.
        const int first = clip.notes.first()->start();
        const int end = clip.notes.last()->start() + clip.notes.last()->width();
        // Notes at 480 and 960, each 240 wide, give an end of 1200 and a slice of 720 values from
        // 480.
        clip.curves = pattern->CurveSlice(first, end - first);
    }
    content_ = clip;
    content_type_ = kClipNotes;
}

// --- Pastes and splits of the track view ---

bool QvClipBoard::PasteTracks(TrackStateInterface* controller) {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    // Null when the variant holds patterns or notes, so the type field alone is not relied on.
    const auto* tracks = std::get_if<QList<std::shared_ptr<Track>>>(&content_);
    if (controller == nullptr || work == nullptr || content_type_ != kClipTracks || tracks == nullptr ||
        tracks->isEmpty()) {
        return false;
    }
    // All or nothing: three stored tracks are refused whole when there is room for two.
    if (tracks->size() + work->track_count() > kMaxTrackCount) {
        return false;
    }
    auto* parent = new QUndoCommand(QStringLiteral("粘贴轨道"));
    // A reference to the controller's own list: changing it changes the selection without a
    // signal, hence the single emit after the last row.
    QList<int>& selected = controller->selected_track_indexes();
    selected.clear();
    const int first = work->track_count();
    int index = first;
    for (const std::shared_ptr<Track>& stored : *tracks) {
        auto* command = new TrackChangedCmd(controller, CloneTrack(stored), parent);
        // New tracks go below the existing ones: with 4 tracks and 2 stored, they take indexes 4
        // and 5.
        command->SetValues(false, index++);
    }
    PushUndoCommand(parent);
    // Once they are in: the rows an insertion makes move the selection along.
    for (int row = first; row < index; ++row) {
        selected.append(row);
    }
    emit controller->SnSelectedTrackIndexChanged();
    work->UpdateAllRapPitches();
    return true;
}

bool QvClipBoard::PastePatterns(TrackStateInterface* controller, bool is_clone) {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    const auto* stored = std::get_if<QList<std::shared_ptr<Pattern>>>(&content_);
    if (controller == nullptr || work == nullptr || content_type_ != kClipPatterns || stored == nullptr ||
        stored->isEmpty()) {
        return false;
    }
    const int track_count = work->track_count();
    // The topmost selected row that exists takes the clip's first row. With none selected,
    // base_row becomes track_count and every pattern gets a new track.
    int base_row = INT_MAX;
    for (int row : controller->selected_track_indexes()) {
        if (row >= 0 && row < track_count) {
            base_row = std::min(base_row, row);
        }
    }
    if (base_row == INT_MAX) {
        base_row = track_count;
    }
    int earliest = INT_MAX;
    for (const std::shared_ptr<Pattern>& pattern : *stored) {
        earliest = std::min(earliest, pattern->PlayStartTick());
    }
    // A copy of the list is sorted, so the clip keeps its own order. The first entry then has the
    // lowest stored row.
    QList<std::shared_ptr<Pattern>> patterns = *stored;
    std::stable_sort(patterns.begin(), patterns.end(),
                     [](const std::shared_ptr<Pattern>& a, const std::shared_ptr<Pattern>& b) {
                         return a->track_index() < b->track_index();
                     });
    // With 6 tracks, base row 5 and stored rows 2 and 4, the offset is 3 and the targets are 5 and
    // 7. Row 5 exists; the other pattern gets a new track at index 6.
    const int row_offset = base_row - patterns.first()->track_index();
    int new_tracks = 0;
    // All patterns are checked before anything is built, so one that does not fit refuses the
    // whole paste and leaves the work untouched.
    for (const std::shared_ptr<Pattern>& pattern : patterns) {
        const int row = row_offset + pattern->track_index();
        if (row < track_count) {
            if (!FitsTrack(*pattern, *work->GetTrack(row))) {
                return false;
            }
        } else {
            ++new_tracks;
        }
    }
    // Every pattern past the last row brings a track of its own.
    if (track_count + new_tracks > kMaxTrackCount) {
        return false;
    }

    auto* parent = new QUndoCommand(is_clone ? tr("克隆分片") : tr("粘贴分片"));
    const int playhead = PlayheadTick();
    // Counted apart from the rows: new tracks get consecutive indexes however far apart the stored
    // rows were.
    int next_index = track_count;
    for (const std::shared_ptr<Pattern>& source : patterns) {
        std::shared_ptr<Pattern> copy = ClonePattern(source);
        const int row = row_offset + source->track_index();
        std::shared_ptr<Track> target;
        if (row < track_count) {
            target = work->GetTrack(row);
        } else if (copy->type() == Pattern::kSing) {
            // The creation goes under the same parent and ahead of the pattern's own command, so
            // the track comes before what is placed on it.
            target = controller->CreateNewSingTrack(IsRapSingPattern(*copy), QString(), parent, next_index++);
        } else {
            target = controller->CreateNewAudioTrack(parent, next_index++);
        }
        if (copy->type() == Pattern::kSing) {
            // A clone moves each sung pattern by its own audible length. A paste moves all sung
            // ones equally, which keeps their distances: with the earliest start at 960 and the
            // playhead at 2400, the shift is 1440.
            const int shift = is_clone ? source->play_dur() : playhead - earliest;
            copy->set_real_pos(copy->real_pos() + shift);
            work->UpdateRapPitches(std::static_pointer_cast<SingPattern>(copy), true);
        } else {
            // PlaceAudioAt needs an absolute tick and derives the rest from seconds, so audio gets
            // a start here and not a shift.
            const int start = is_clone ? source->PlayEndTick() : playhead;
            PlaceAudioAt(static_cast<AudioPattern&>(*copy), *work, start);
        }
        // The command is handed to parent, which owns it as a child; hence the bare new.
        new PatternChangedCmd(controller, target, copy, parent);
        controller->ExpandWorksDurationWhenNeed(copy->real_pos() + copy->real_dur());
    }
    PushUndoCommand(parent);
    return true;
}

bool QvClipBoard::SplitPatterns(TrackStateInterface* controller) {
    if (controller == nullptr) {
        return false;
    }
    const int tick = PlayheadTick();
    QList<PatternEditInterface*> items;
    for (PatternEditInterface* item : controller->SelectedPatternEdits()) {
        // The playhead must lie more than kSplitMargin inside both ends, so neither half comes out
        // shorter than that. Selected patterns it misses are left alone.
        if (item->GetPlayStart() + kSplitMargin < tick && tick < item->GetPlayEnd() - kSplitMargin) {
            items.append(item);
        }
    }
    if (items.isEmpty()) {
        return false;
    }
    // Done after the items are gathered, since they were read from this selection.
    controller->ClearPatternSelection();
    auto* parent = new QUndoCommand(tr("分割分片"));
    for (PatternEditInterface* item : items) {
        const int end = item->GetPlayEnd();
        item->BeginEdit();
        std::shared_ptr<Pattern> right = ClonePattern(item->pattern());
        // The right half keeps its real_pos and only its audible window moves. For a pattern
        // audible from 1000 to 3000 and a playhead at 1800, the right half plays 1200 ticks and
        // the left one 800.
        right->set_play_pos(tick - right->real_pos());
        right->set_play_dur(end - tick);
        item->set_edit_play_dur(tick - item->GetPlayStart());
        new PatternChangedCmd(controller, item->track(), right, parent);
    }
    controller->CommitPatternEdits(false, parent);
    return true;
}

// --- Pastes and splits of the piano roll ---

bool QvClipBoard::PasteNotes(NoteClipTarget* target, bool is_clone) {
    const auto* clip = std::get_if<NoteClip>(&content_);
    PianoStateInterface* piano = target == nullptr ? nullptr : target->piano_state();
    if (content_type_ != kClipNotes || clip == nullptr || clip->notes.isEmpty() || piano == nullptr ||
        piano->CurrentPattern() == nullptr || piano->CurrentTrack() == nullptr) {
        return false;
    }
    const std::shared_ptr<SingPattern> pattern = piano->CurrentPattern();
    // Note starts count from the pattern's real_pos, so the playhead is brought to the same
    // origin. It must lie within the pattern, its end included.
    const int offset = PlayheadTick() - pattern->real_pos();
    if (offset < 0 || offset > pattern->real_dur()) {
        return false;
    }
    const QList<std::shared_ptr<Note>> notes = SortedByStart(clip->notes);
    // The paste ends in a repaint of the whole roll: asked for first, it spares
    // the scene tracking the repaint of each item the paste adds or deselects.
    piano->RepaintScene();
    target->ClearNoteSelection();
    const int first = notes.first()->start();
    // With notes from 480 to 1200, a clone shifts by 720 and begins where the originals end. A
    // paste at offset 1920 shifts by 1440, which puts the first note on the playhead.
    const int shift = is_clone ? notes.last()->start() + notes.last()->width() - first : offset - first;
    auto* parent = new NoteBatchCmd;
    for (const std::shared_ptr<Note>& stored : notes) {
        std::shared_ptr<Note> copy = CloneNote(stored);
        copy->set_start(copy->start() + shift);
        new NoteChangedCmd(piano, copy, parent);
    }
    if (clip->curves != nullptr) {
        // Equals the start of the first pasted note, so the curves keep their place under the
        // notes.
        const int index = shift + first;
        // The old values are read now, before the push changes the curves, or undo would restore
        // the pasted ones.
        new SegmentCommand(pattern, CurvesUnder(*pattern, index, clip->curves->size()), clip->curves, index,
                           parent);
    }
    parent->setText(is_clone ? QStringLiteral("克隆音符") : QStringLiteral("粘贴音符"));
    PushUndoCommand(parent);
    return true;
}

bool QvClipBoard::SplitNotes(NoteClipTarget* target) {
    PianoStateInterface* piano = target == nullptr ? nullptr : target->piano_state();
    if (piano == nullptr) {
        return false;
    }
    const std::shared_ptr<SingPattern> pattern = piano->CurrentPattern();
    // Without a pattern or track the tick is 0, which cannot lie strictly inside a note that
    // starts at 0 or later, so no note is hit.
    const int tick = pattern == nullptr || piano->CurrentTrack() == nullptr ? 0 : PlayheadTick() - pattern->real_pos();
    NoteEditInterface* hit = nullptr;
    for (NoteEditInterface* item : target->SelectedNoteEdits()) {
        const std::shared_ptr<Note> note = item->note();
        // Strict at both ends, so neither half can be empty. Only the first match in selection
        // order is split.
        if (note->start() < tick && tick < note->start() + note->width()) {
            hit = item;
            break;
        }
    }
    if (hit == nullptr) {
        return false;
    }
    target->ClearNoteSelection();
    auto* parent = new NoteBatchCmd;
    const std::shared_ptr<Note> note = hit->note();
    const int end = note->start() + note->width();
    hit->BeginEdit();
    // Shortens the edit copy only; the note itself is still whole when it is cloned below. A note
    // at 480 of width 480 split at 600 leaves 120 on the left and 360 on the right.
    hit->set_edit_length(tick - note->start());
    std::shared_ptr<Note> right = CloneNote(note);
    right->set_start(tick);
    right->set_width(end - tick);
    // Replaces the cloned lyric, so the word does not stand on both halves.
    right->set_lyric(QStringLiteral("-"));
    right->set_pronouncing(QStringLiteral("-"));
    new NoteChangedCmd(piano, right, parent);
    parent->setText(QStringLiteral("分割音符"));
    // Adds the left half's new length under the same parent. It has to come before the push, so
    // that undo joins both halves in one step.
    target->CommitNoteEdits(parent);
    PushUndoCommand(parent);
    return true;
}

}  // namespace quorvel
