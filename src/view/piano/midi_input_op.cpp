/*
 * Sounds the keys of a MIDI device and, during a recording, turns them into notes of the shown
 * pattern. The transport's status signals open a take in RecordPrepare and close it in
 * RecordFinish; in between, each position change reaches MidiMove, which stretches the held note
 * and plays the tracks' existing notes as a guide. A press puts a temporary item into the scene,
 * and CommitNote takes it out again and pushes the result as one undo step. The list of notes
 * recorded in this take must last until its final commit.
 */
#include "view/piano/midi_input_op.h"

#include <QUndoCommand>

#include <algorithm>

#include "models/service/track_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/piano/piano_scene.h"
#include "view/piano/piano_state.h"
#include "view/piano/sing_note_item.h"
#include "models/works/current_work.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

constexpr int kRhythmRap = 1;

}  // namespace

MidiInputOp::MidiInputOp(PianoState* state) : QObject(state), state_(state) {
    SetNoteSender(nullptr);
    connect(Transport(), &AudioControl::MidiInput, this, &MidiInputOp::MidiInput);
    connect(Transport(), &AudioControl::MidiRecordStatus, this, &MidiInputOp::OnRecordStatus);
}

// A held item, if any, belongs to the scene.
MidiInputOp::~MidiInputOp() = default;

void MidiInputOp::SetNoteSender(NoteSender sender) {
    // An empty sender puts back the transport's preview calls, so Send can call sender_ without
    // checking it.
    sender_ = sender ? std::move(sender) : NoteSender([](int node_id, int key, bool is_on) {
        is_on ? Transport()->MidiPreviewNoteOn(node_id, key) : Transport()->MidiPreviewNoteOff(node_id, key);
    });
}

void MidiInputOp::Send(int node_id, int key, bool is_on) const { sender_(node_id, key, is_on); }

// No step is pushed for it: the switch may come from an undo or redo under way
// (a click in the history list), into which a push would cut, and the note
// would land in whatever pattern that leaves shown.
void MidiInputOp::DropHeldNote() {
    if (current_item_ == nullptr) {
        return;
    }
    Send(CurrentNode(), pitch_, false);
    if (current_item_->scene() != nullptr) {
        current_item_->scene()->removeItem(current_item_);
    }
    // removeItem hands the item back to the caller, so it has to be deleted here.
    delete current_item_;
    current_item_ = nullptr;
}

void MidiInputOp::OnRecordStatus(AudioControl::MidiRecordType type) {
    switch (type) {
        case AudioControl::kCountInStarted:
            RecordPrepare();
            break;
        case AudioControl::kRecordingStarted:
            RecordStart();
            break;
        case AudioControl::kRecordingStopped:
            RecordFinish();
            break;
        default:
            break;
    }
}

int MidiInputOp::PlayheadTick() const {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    return work == nullptr ? 0 : work->TimeToTick(Transport()->play_pos());
}

int MidiInputOp::CurrentNode() const {
    return state_->CurrentTrack() == nullptr ? kPianoNode : state_->CurrentTrack()->audio_track_id();
}

void MidiInputOp::MidiInput(int midi, bool is_on) {
    if (!Transport()->recording()) {
        Send(kPianoNode, midi, is_on);
        return;
    }
    const std::shared_ptr<SingPattern> pattern = state_->CurrentPattern();
    // While recording, a key counts only within a prepared take and from the pattern's start on;
    // before that it neither sounds nor makes a note.
    if (!take_ || pattern == nullptr || state_->CurrentTrack() == nullptr || PlayheadTick() < pattern->real_pos()) {
        return;
    }
    is_on ? MidiPress(midi) : MidiRelease(midi);
}

void MidiInputOp::MidiPress(int pitch) {
    const std::shared_ptr<SingPattern> pattern = state_->CurrentPattern();
    if (pattern == nullptr || state_->scene() == nullptr) {
        return;
    }
    pitch_ = pitch;
    Send(CurrentNode(), pitch, true);
    // Monophonic: a new key ends the held note with the length it reached.
    if (current_item_ != nullptr) {
        // CommitNote may send a note-off for this very key when it replaces an existing note on
        // it, so the new key is switched on again afterwards.
        CommitNote();
        pitch_ = pitch;
        Send(CurrentNode(), pitch, true);
    }
    const int tick = PlayheadTick();
    // Fixed once per take: CommitNote leaves alone the existing notes that end at or before this
    // tick.
    if (awaiting_first_key_) {
        awaiting_first_key_ = false;
        first_key_tick_ = tick;
    }
    // The start counts from the pattern: playhead 2400 in a pattern at 1920 gives 480. The width
    // stays 0 until MidiMove stretches it.
    auto note = std::make_shared<Note>(tick - pattern->real_pos(), 0, pitch);
    note->set_lyric(QStringLiteral("啦"));
    note->set_pronouncing(QStringLiteral("la"));
    current_item_ = new SingNoteItem(state_, note);
    state_->scene()->addItem(current_item_);
    current_item_->setSelected(true);
    current_item_->UpdatePosition();
}

void MidiInputOp::MidiMove() {
    const std::shared_ptr<SingPattern> pattern = state_->CurrentPattern();
    if (pattern == nullptr || state_->CurrentTrack() == nullptr) {
        return;
    }
    if (current_item_ != nullptr) {
        const std::shared_ptr<Note>& note = current_item_->note();
        // With the playhead at 2640, the pattern at 1920 and the start at 480, the width becomes
        // 240.
        note->set_width(PlayheadTick() - pattern->real_pos() - note->start());
        current_item_->RefreshGeometry();
    }
    PlayBackTime();
}

void MidiInputOp::MidiRelease(int pitch) {
    if (state_->CurrentTrack() == nullptr) {
        return;
    }
    // Each release silences its own key, but only the latest pressed key ends the held note: after
    // pressing 60 and then 64, releasing 60 leaves the note on 64 growing.
    Send(CurrentNode(), pitch, false);
    if (current_item_ != nullptr && pitch == pitch_) {
        CommitNote();
    }
}

void MidiInputOp::CommitNote() {
    if (current_item_ == nullptr) {
        return;
    }
    // A copy of the pointer, not a reference, because the item holding the note is deleted below.
    const std::shared_ptr<Note> note = current_item_->note();
    if (current_item_->scene() != nullptr) {
        current_item_->scene()->removeItem(current_item_);
    }
    delete current_item_;
    // Cleared before anything is emitted, so a slot that leads back into this class finds no held
    // note.
    current_item_ = nullptr;
    const std::shared_ptr<SingPattern> pattern = state_->CurrentPattern();
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (pattern == nullptr || work == nullptr) {
        return;
    }
    const int start = pattern->real_pos() + note->start();
    const int end = start + note->width();
    // Measured in seconds, so the shortest length kept does not depend on the tempo. A shorter
    // note is dropped without an undo step.
    if (work->TickToTime(end) - work->TickToTime(start) < kMinNoteSeconds) {
        return;
    }
    // Later commits of the take look the note up here, so that they do not remove it as an
    // existing one.
    recorded_.append(note);
    // The geometry change, the removals and the new note share this parent, so one undo takes them
    // all back.
    auto* parent = new QUndoCommand(tr("录制音符"));
    emit Singleton<TrackModuleService>::Instance()->SnChangePatternGeometryByMidiRecord(parent, pattern, start, end);
    // The pattern's position is read again after the signal, while start still holds the value
    // from before it. A note left of the pattern is moved to its beginning with its width kept.
    if (start < 0 || start < pattern->real_pos()) {
        note->set_start(0);
    }
    const int playhead = PlayheadTick();
    for (const std::shared_ptr<Note>& existing : pattern->notes()) {
        const int existing_start = pattern->real_pos() + existing->start();
        // Replaces what lies between the take's first key and the playhead, not just what is under
        // the new note. With the first key at 1920 and the playhead at 3840, a note over 2400 to
        // 2880 goes, while one ending at 1920 or starting at 3840 stays.
        if (recorded_.contains(existing) || existing_start >= playhead ||
            existing_start + existing->width() <= first_key_tick_) {
            continue;
        }
        auto* removal = new NoteChangedCmd(state_, existing, parent);
        removal->SetIsDelete(true);
        // The guide may have this key sounding on the track's node.
        Send(CurrentNode(), existing->key_index(), false);
    }
    // Created after the removals, because a QUndoCommand redoes its children in the order they
    // were added and undoes them in reverse.
    new NoteChangedCmd(state_, note, parent);
    emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
    // The guide holds copies of ticks and keys, so the next position change has to rebuild it.
    guide_built_ = false;
}

void MidiInputOp::RecordPrepare() {
    // Only a singing track takes notes; with anything else the take records nothing.
    const auto record = std::dynamic_pointer_cast<SingTrack>(Transport()->record_track());
    if (record == nullptr) {
        return;
    }
    awaiting_first_key_ = true;
    take_ = true;
    recorded_.clear();
    guide_built_ = false;
    // Recording into a track other than the shown one, or with no pattern shown, starts a new
    // pattern at the playhead and shows it, since presses go to the shown pattern.
    if (state_->CurrentPattern() == nullptr || state_->CurrentTrack() == nullptr || state_->CurrentTrack() != record) {
        auto pattern = std::make_shared<SingPattern>(PlayheadTick(), UserWorkCenter::kNewPatternLength);
        if (record->is_rap_track()) {
            pattern->set_rap_type(kRhythmRap);
        }
        emit Singleton<TrackModuleService>::Instance()->SnCreatePatternByMidiRecord(record, pattern);
        state_->SwitchPattern(record, pattern);
    }
    // A second connection would run MidiMove twice for each position change.
    if (!follow_playhead_) {
        follow_playhead_ = connect(Transport(), &AudioControl::PosChanged, this, &MidiInputOp::MidiMove);
    }
}

void MidiInputOp::RecordStart() {
    Transport()->StopAllNotes();
    // After a count-in the take is already open, and preparing it again would clear its state.
    if (!take_) {
        RecordPrepare();
    }
}

void MidiInputOp::RecordFinish() {
    // Comes first so that no position change stretches the note or starts a guide note while the
    // take closes.
    disconnect(follow_playhead_);
    follow_playhead_ = {};
    if (state_->CurrentTrack() != nullptr) {
        Send(CurrentNode(), pitch_, false);
        // Needs recorded_ and first_key_tick_ as the take left them, so it runs before the
        // clearing below.
        CommitNote();
    }
    awaiting_first_key_ = false;
    take_ = false;
    recorded_.clear();
    ClearNoteState();
    // The next take looks at the work as it is then.
    guide_built_ = false;
    Transport()->StopAllNotes();
}

void MidiInputOp::BuildGuide() {
    guide_.clear();
    // Set even when there is no work, so an empty guide is not rebuilt at every position change.
    guide_built_ = true;
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr) {
        return;
    }
    for (const std::shared_ptr<Track>& track : work->tracks()) {
        auto sing = std::dynamic_pointer_cast<SingTrack>(track);
        if (sing == nullptr) {
            continue;
        }
        QList<GuideNote> notes;
        for (const std::shared_ptr<Pattern>& any : sing->patterns()) {
            if (any->type() != Pattern::kSing) {
                continue;
            }
            const auto* pattern = static_cast<const SingPattern*>(any.get());
            for (const std::shared_ptr<Note>& note : pattern->notes()) {
                if (note->IsValid()) {
                    const int start = pattern->real_pos() + note->start();
                    notes.append(GuideNote{start, start + note->width(), note->key_index()});
                }
            }
        }
        // PlayBackTime searches by start with a binary search, and notes gathered pattern by
        // pattern need not come in that order.
        std::sort(notes.begin(), notes.end(), [](const GuideNote& a, const GuideNote& b) { return a.start < b.start; });
        guide_.append({sing, notes});
    }
}

void MidiInputOp::PlayBackTime() {
    if (!guide_built_) {
        BuildGuide();
    }
    const int t = PlayheadTick();
    for (const auto& [track, notes] : guide_) {
        const int node = track->audio_track_id();
        auto monitor = monitor_notes_.find(track.get());
        // The sounding note ended: it stops, and the note under the playhead may start.
        if (monitor != monitor_notes_.end()) {
            // A note ending at 960 still sounds at 960. At 961 it stops, and a note starting at
            // 960 can begin in the same call.
            if (monitor->end >= t) {
                continue;
            }
            Send(node, monitor->key, false);
            monitor_notes_.erase(monitor);
        }
        // Valid notes never overlap: only the last one starting before t can hold it.
        const auto after = std::lower_bound(notes.begin(), notes.end(), t,
                                            [](const GuideNote& note, int tick) { return note.start < tick; });
        if (after == notes.begin()) {
            continue;
        }
        const GuideNote& candidate = *(after - 1);
        // Both bounds are strict: a note from 480 to 960 can start sounding at 481 up to 959.
        // Joining one midway is allowed, as after a jump of the playhead.
        if (candidate.start < t && t < candidate.end) {
            Send(node, candidate.key, true);
            monitor_notes_.insert(track.get(), MonitorNote{candidate.key, candidate.end});
        }
    }
}

// Forgets the sounding guide notes without sending note-offs; RecordFinish follows it with
// StopAllNotes.
void MidiInputOp::ClearNoteState() { monitor_notes_.clear(); }

}  // namespace quorvel
