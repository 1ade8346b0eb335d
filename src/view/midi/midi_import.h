#pragma once

#include <QString>

#include <memory>

#include "works/midi/midi_project.h"

namespace quorvel {

// Reads a Standard MIDI File for the current work. A plain import passes
// (path, the tick to import at, 0, 0, false); the voice-to-MIDI result passes the
// audio pattern's real position, its audible start and end, and true, so the
// service's 120 bpm file is stretched to the work's first tempo and cut to that
// range. Null when the file cannot be opened or read.
std::shared_ptr<MidiProject> ParseMidiFile(const QString& path, int offset, int range_start, int range_end,
                                           bool a2m_mode);

}  // namespace quorvel
