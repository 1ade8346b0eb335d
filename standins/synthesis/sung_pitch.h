#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::standin {

// The pitch a singer makes of a row of note pitches, frame by frame (5 ms): each
// note glides in from the note sounding just before it, over about 80 ms from
// its lead (its consonant) and a little past its target, or, opening a phrase, scoops up into it from a little
// below; a note longer than half a second takes a vibrato after its first 300 ms
// that swells in over 200 ms and wavers a little in rate and depth; under it all
// the pitch drifts by a few cents. Every note is on its pitch, give or take the
// drift, at its middle. The drift and the wavering come from fixed seeds, so equal
// notes give equal pitch.
class SungPitch {
public:
    struct Note {
        float start = 0;  // frames
        float end = 0;    // frames, exclusive
        float hz = 0;     // 0: nothing sung
        // Frames before `start` where a glide into this note begins: during the
        // consonant, so that the vowel arrives near its pitch.
        float lead = 0;
    };

    static constexpr int kGlideFrames = 16;
    static constexpr float kOvershoot = 1.0f;  // a peak about 7 % of the interval past the target
    static constexpr int kScoopFrames = 14;
    static constexpr float kScoopCents = -60.0f;
    static constexpr int kVibratoLongerThan = 100;
    static constexpr int kVibratoFrom = 60;
    static constexpr int kVibratoFadeFrames = 40;
    static constexpr float kVibratoHz = 5.5f;
    static constexpr float kVibratoCents = 30.0f;
    static constexpr float kVibratoRateSwing = 0.08f;   // share of the rate
    static constexpr float kVibratoDepthSwing = 0.15f;  // share of the depth
    static constexpr float kDriftCents = 4.0f;          // at most

    // The pitch at `frame` of the note `index`, which sounds there (from its lead on).
    static float HzAt(const std::vector<Note>& notes, std::size_t index, float frame);

    // Share of a glide's interval covered at u in [0, 1]: 0 at 0, 1 at 1, flat
    // at both ends and a little above 1 on the way.
    static float GlideProgress(float u);

    // The slow wandering of the voice at `frame`, in cents, within ±kDriftCents.
    static float DriftCents(float frame);
};

}  // namespace quorvel::standin
