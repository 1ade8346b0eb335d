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
// YIN, checked against the octaves above it), silence judged against the take's
// own level, notes split where the voice stops or dips (a break, a consonant) or
// where the pitch settles more than about a semitone away, each note on the
// median of its frames' keys. Only a stretch that holds a key makes a note:
// speech and glides make none, and a note after a glide starts where the voice
// reaches its key; a rise inside a note (a nasal tail) makes no note either.
// Starts and ends snap to a sixteenth at the job's 120 bpm (125 ms), the grid
// the editor rescales to the work's tempo.
class VoiceTranscriber {
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kHop = kSampleRate / 100;  // 10 ms, the rate of the pitch list
    static constexpr int kTicksPerSecond = 960;     // 480 a quarter at 120 bpm
    static constexpr int kGridTicks = 120;

    static Transcription Transcribe(const std::vector<float>& samples);
    // The pitch list alone (Transcription::pitch_hz).
    static std::vector<float> Pitch(const std::vector<float>& samples);
};

}  // namespace quorvel::standin
