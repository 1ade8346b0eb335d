#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

#include "view/edit/audio/audio_control.h"

namespace quorvel {

class Note;
class PianoState;
class SingNoteItem;
class SingTrack;

// Keys of a MIDI keyboard or of the on-screen keyboard. Outside a take they
// sound on the piano; during a take they become notes of the piano roll's
// pattern that grow with the playhead, each finished note one undo step that
// overwrites what it covers, while the existing singing sounds as a guide.
class MidiInputOp : public QObject {
    Q_OBJECT
public:
    // The piano voice: a node id that names no track.
    static constexpr int kPianoNode = -1;
    // Shorter notes are taps, not notes.
    static constexpr double kMinNoteSeconds = 0.06;

    // Where every preview note-on and note-off goes: the facade's preview unless
    // a test records.
    using NoteSender = std::function<void(int node_id, int key, bool is_on)>;

    explicit MidiInputOp(PianoState* state);
    ~MidiInputOp() override;

    void SetNoteSender(NoteSender sender);
    // The roll is about to show another pattern and clear its items, the held
    // note's among them: the note stops sounding and is left out of the take.
    void DropHeldNote();
    bool take() const { return take_; }
    SingNoteItem* current_item() const { return current_item_; }
    const QList<std::shared_ptr<Note>>& recorded() const { return recorded_; }

public slots:
    void MidiInput(int midi, bool is_on);
    void MidiMove();
    void MidiPress(int pitch);
    void MidiRelease(int pitch);
    void CommitNote();
    void RecordPrepare();
    void RecordStart();
    void RecordFinish();
    void PlayBackTime();
    void ClearNoteState();

private:
    // A note the guide playback sounds on a track, with where it ends.
    struct MonitorNote {
        int key = 0;
        int end = 0;  // absolute tick
    };

    // The valid notes of one singing track, absolute and sorted by start.
    struct GuideNote {
        int start = 0;
        int end = 0;
        int key = 0;
    };

    void OnRecordStatus(AudioControl::MidiRecordType type);
    // The guide playback looks notes up by time in a copy made once per change.
    void BuildGuide();
    int PlayheadTick() const;
    int CurrentNode() const;
    void Send(int node_id, int key, bool is_on) const;

    PianoState* state_;
    NoteSender sender_;
    int pitch_ = -1;
    SingNoteItem* current_item_ = nullptr;
    bool awaiting_first_key_ = false;
    int first_key_tick_ = 0;
    QList<std::shared_ptr<Note>> recorded_;
    bool take_ = false;
    QMetaObject::Connection follow_playhead_;
    QHash<const SingTrack*, MonitorNote> monitor_notes_;
    QList<std::pair<std::shared_ptr<SingTrack>, QList<GuideNote>>> guide_;
    bool guide_built_ = false;
};

}  // namespace quorvel
