#pragma once

#include <QByteArray>

#include <vector>

namespace quorvel::standin {

// A note of a Standard MIDI File, in ticks of 480 a quarter.
struct MidiNote {
    int key = 60;
    int start = 0;
    int end = 0;  // exclusive, > start
};

// A format-0 file at 480 ticks a quarter and 120 bpm, the tempo the job service
// works in, with the notes at velocity 100 on channel 1.
QByteArray StandardMidiFile(const std::vector<MidiNote>& notes);

}  // namespace quorvel::standin
