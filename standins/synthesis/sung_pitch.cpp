#include "sung_pitch.h"

#include <algorithm>
#include <cmath>

namespace quorvel::standin {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFramesPerSecond = 200.0f;

}  // namespace

float SungPitch::GlideProgress(float u) {
    u = std::min(1.0f, std::max(0.0f, u));
    const float smooth = u * u * (3.0f - 2.0f * u);
    const float bump = std::sin(kPi * u);
    return smooth + kOvershoot * bump * bump * u * u * u;
}

float SungPitch::HzAt(const std::vector<Note>& notes, std::size_t index, float frame) {
    const Note& note = notes[index];
    if (note.hz <= 0) {
        return 0.0f;
    }
    const float length = note.end - note.start;
    const float t = frame - note.start;
    float cents = 0.0f;
    // A glide only from a note that sounds right up to this one; it ends by the
    // note's middle, however short the note.
    if (index > 0 && notes[index - 1].hz > 0 && notes[index - 1].end >= note.start) {
        const float glide = std::min(static_cast<float>(kGlideFrames), std::floor(length / 2));
        if (glide > 0 && t < glide) {
            const float interval = 1200.0f * std::log2(notes[index - 1].hz / note.hz);
            cents += interval * (1.0f - GlideProgress(t / glide));
        }
    }
    if (length > kVibratoLongerThan && t >= kVibratoFrom) {
        const float depth = kVibratoCents * std::min(1.0f, (t - kVibratoFrom) / kVibratoFadeFrames);
        // In phase with the note's middle, where the note is on its pitch.
        const float middle = note.start + length / 2;
        cents += depth * std::sin(2.0f * kPi * kVibratoHz * (frame - middle) / kFramesPerSecond);
    }
    return note.hz * std::pow(2.0f, cents / 1200.0f);
}

}  // namespace quorvel::standin
