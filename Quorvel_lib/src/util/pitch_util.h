#pragma once

namespace quorvel {

// Pitch-curve values are semitones on which 57.5 sounds at 220 Hz, so k + 0.5 is
// the equal-tempered frequency of MIDI key k. -1 (no pitch) and 0 Hz map to each
// other. The arithmetic mixes single and double precision on purpose: rendered
// curves compared against stored ones must round the same way.
float PitchToFreq(double pitch);
double FreqToPitch(float freq);

}  // namespace quorvel
