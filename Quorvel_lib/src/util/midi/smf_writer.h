#pragma once

#include <ostream>

namespace quorvel {

class SmfSequence;

// Writes a SmfSequence as a format-1 Standard MIDI File: the tracks in order, each
// event's bytes after its delta time, and one end-of-track closing every track.
class SmfWriter {
public:
    // False when the file cannot be expressed (more than 65535 tracks, ticks per
    // quarter note outside 1..32767, events more than 0x0FFFFFFF ticks apart) or
    // the stream fails; nothing is written in the first cases.
    static bool Write(const SmfSequence& file, std::ostream& out);
};

}  // namespace quorvel
