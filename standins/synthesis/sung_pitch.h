#pragma once

#include <cstddef>
#include <vector>

namespace quorvel::standin {

// The pitch a singer makes of a row of note pitches, frame by frame (5 ms): each
// note glides in from the note sounding just before it, over about 80 ms and a
// little past its target; a note longer than half a second takes a gentle vibrato
// after its first 300 ms. Every note is on its pitch at its middle.
class SungPitch {
public:
    struct Note {
        float start = 0;  // frames
        float end = 0;    // frames, exclusive
        float hz = 0;     // 0: nothing sung
    };

    static constexpr int kGlideFrames = 16;
    static constexpr float kOvershoot = 1.0f;  // a peak about 7 % of the interval past the target
    static constexpr int kVibratoLongerThan = 100;
    static constexpr int kVibratoFrom = 60;
    static constexpr int kVibratoFadeFrames = 20;
    static constexpr float kVibratoHz = 5.5f;
    static constexpr float kVibratoCents = 30.0f;

    // The pitch at `frame` of the note `index`, which sounds there.
    static float HzAt(const std::vector<Note>& notes, std::size_t index, float frame);

    // Share of a glide's interval covered at u in [0, 1]: 0 at 0, 1 at 1, flat
    // at both ends and a little above 1 on the way.
    static float GlideProgress(float u);
};

}  // namespace quorvel::standin
