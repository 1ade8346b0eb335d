#pragma once

#include <QByteArray>

#include <ostream>
#include <vector>

#include "util/midi/smf_event.h"

namespace quorvel {

// A Standard MIDI File in memory: tracks of events with absolute ticks. Read from
// bytes (formats 0, 1 and 2), or built event by event and written as format 1.
class SmfSequence {
public:
    using Track = std::vector<SmfEvent>;
    static constexpr int kDefaultTicksPerQuarterNote = 120;

    // One empty track at 120 ticks per quarter note.
    SmfSequence();

    // Replaces the content with the file in `bytes`; false, with no tracks left,
    // when they are not a Standard MIDI File or are cut off.
    bool Read(const QByteArray& bytes);
    // Format 1 with the tracks as they stand and one end-of-track each; false when
    // the stream fails.
    bool Write(std::ostream& out) const;
    // Back to the state of a new object.
    void Clear();

    // 0 for a file that counts time in SMPTE frames, which has no quarter notes.
    int ticks_per_quarter_note() const { return ticks_per_quarter_note_; }
    void set_ticks_per_quarter_note(int ticks) { ticks_per_quarter_note_ = ticks; }

    int track_count() const { return static_cast<int>(tracks_.size()); }
    const std::vector<Track>& tracks() const { return tracks_; }
    const Track& track(int index) const { return tracks_[static_cast<size_t>(index)]; }
    // The index of the new, empty track.
    int AddTrack();
    void ReserveEvents(int track, int count);
    // False for a track that does not exist.
    bool AppendEvent(int track, SmfEvent event);

    // Orders every track by tick; events at one tick keep the order they were added
    // in, so a note's end written before the next note's start stays before it.
    void SortByTick();
    // In every track, pairs each note-on with the first later note-off of the same
    // channel and key that no earlier note-on took, and gives both their distance.
    void PairNotes();

private:
    friend class SmfReader;

    std::vector<Track> tracks_;
    int ticks_per_quarter_note_ = kDefaultTicksPerQuarterNote;
};

}  // namespace quorvel
