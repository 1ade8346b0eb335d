#pragma once

#include <QList>
#include <QStringList>

#include <memory>
#include <vector>

#include "works/bean/note.h"

namespace quorvel {

// Reduces the notes of one MIDI track to the single voice a singing pattern can
// hold. A note that starts while another still sounds cuts it and becomes a slur
// ("-"); when the newest of several held notes ends, the voice returns to the
// nearest one still held, again as a slur. Ticks are already at 480 per quarter.
class SingleVoiceLine {
public:
    // `length` is the distance to the note's own note-off (0 when it has none).
    void NoteOn(int tick, int length, int key);
    // `length` is the distance back to the note-on this note-off closes; held
    // notes are matched by that length, not by key.
    void NoteOff(int tick, int length, int key);
    // Gives the notes that are no slur the track's lyrics by position (slurs count
    // too); a note past the last lyric, or with an empty one, sings "啦".
    void ApplyLyrics(const QStringList& lyrics);
    // The notes at least one tick long, in order; the line is empty afterwards.
    QList<std::shared_ptr<Note>> TakeNotes();

private:
    struct HeldNote {
        int start;
        int length;
        int key;
    };

    void CutLastAt(int tick);
    void Append(int tick, int key, bool slur);
    // The key the voice returns to: the first held note's, unless a held note
    // sounding at `tick` lies strictly nearer to `released_key`.
    int ReturnKey(int tick, int released_key) const;

    std::vector<HeldNote> held_;
    QList<std::shared_ptr<Note>> line_;
};

}  // namespace quorvel
