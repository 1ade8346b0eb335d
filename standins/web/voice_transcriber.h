#pragma once

#include <vector>

#include "standard_midi_file.h"

namespace quorvel::standin {

// What the voice-to-MIDI job makes of a sung take.
struct Transcription {
    std::vector<MidiNote> notes;         // at 120 bpm, on the grid, in time order, not overlapping
    std::vector<float> pitch_hz;         // one value per 10 ms from the take's start, 0 where unvoiced
    std::vector<float> consonant_seconds;  // per note: the unvoiced sound just before it
};

// Turns mono samples at 16 kHz into notes: the pitch of each 10 ms frame (aubio's
// YIN), notes split where the voice stops, where an onset is
// heard or where the pitch settles more than about a semitone away, each note on
// the median of its frames' keys. Starts and ends snap to a sixteenth at the
// job's 120 bpm (125 ms), the grid the editor rescales to the work's tempo.
class VoiceTranscriber {
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kHop = kSampleRate / 100;  // 10 ms, the rate of the pitch list
    static constexpr int kTicksPerSecond = 960;     // 480 a quarter at 120 bpm
    static constexpr int kGridTicks = 120;

    static Transcription Transcribe(const std::vector<float>& samples);
};

}  // namespace quorvel::standin
