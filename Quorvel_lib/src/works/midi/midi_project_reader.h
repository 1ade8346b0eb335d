#pragma once

#include <QByteArray>

#include <memory>

#include "util/midi/smf_sequence.h"
#include "works/midi/midi_project.h"

namespace quorvel {

// Turns a Standard MIDI File into a MidiProject. In voice-to-MIDI mode the file
// comes from the online service at 120 bpm, and its ticks are stretched to the
// project's tempo.
class MidiProjectReader {
public:
    // `project_tempo` is the work's first tempo entry, or null.
    MidiProjectReader(bool a2m_mode, std::shared_ptr<Tempo> project_tempo);

    // Reads the file and links its note pairs; false for bytes that are no MIDI
    // file and for a file that does not count in quarter notes (zero ticks per
    // quarter or SMPTE time), whose ticks cannot be converted.
    bool Read(const QByteArray& bytes);
    // A tick of the file at 480 per quarter note (and at the project's tempo in
    // voice-to-MIDI mode), truncated toward zero.
    int TickTo480(int file_tick) const;
    // The project of the file read. Patterns start at `offset`; in voice-to-MIDI
    // mode with a range, the one pattern per track covers range_start ..
    // range_end and keeps only the notes wholly inside it. Null when a pattern
    // would be too long to hold.
    std::shared_ptr<MidiProject> ToProject(int offset, int range_start, int range_end) const;

    // Read and ToProject in one; null on any failure.
    static std::shared_ptr<MidiProject> Parse(const QByteArray& bytes, int offset, int range_start, int range_end,
                                              bool a2m_mode, std::shared_ptr<Tempo> project_tempo);

    const SmfSequence& sequence() const { return sequence_; }

private:
    SmfSequence sequence_;
    bool a2m_mode_;
    std::shared_ptr<Tempo> project_tempo_;
};

}  // namespace quorvel
