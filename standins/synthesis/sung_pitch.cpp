#include "sung_pitch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quorvel::standin {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFramesPerSecond = 200.0f;
constexpr std::uint64_t kVoiceSeed = 0x5eed0f5a11ce5ull;

// Phases in [0, 2π) drawn once from the voice's seed (splitmix64).
std::array<float, 5> SeededPhases() {
    std::array<float, 5> phases{};
    std::uint64_t state = kVoiceSeed;
    for (float& phase : phases) {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        phase = 2.0f * kPi * static_cast<float>(z >> 40) / static_cast<float>(1 << 24);
    }
    return phases;
}

const std::array<float, 5>& Phases() {
    static const std::array<float, 5> phases = SeededPhases();
    return phases;
}

float Smooth(float u) {
    u = std::min(1.0f, std::max(0.0f, u));
    return u * u * (3.0f - 2.0f * u);
}

// Vibrato of a long note at `frame`: its rate wavers slowly about kVibratoHz, so
// the phase is the rate's integral, taken from the note's middle, where the
// vibrato crosses zero and the note is on pitch.
float VibratoCents(float middle, float frame, float since_start) {
    const float depth = SungPitch::kVibratoCents * Smooth((since_start - SungPitch::kVibratoFrom) /
                                                           SungPitch::kVibratoFadeFrames);
    const float seconds = frame / kFramesPerSecond;
    const float from = middle / kFramesPerSecond;
    constexpr float kRateWaverHz = 0.7f;
    constexpr float kDepthWaverHz = 0.45f;
    const float w = 2.0f * kPi * kRateWaverHz;
    const float rate_phase = Phases()[3];
    const float turns = SungPitch::kVibratoHz *
                        ((seconds - from) - SungPitch::kVibratoRateSwing / w *
                                                (std::cos(w * seconds + rate_phase) - std::cos(w * from + rate_phase)));
    const float swing = 1.0f + SungPitch::kVibratoDepthSwing *
                                   std::sin(2.0f * kPi * kDepthWaverHz * seconds + Phases()[4]);
    return depth * swing * std::sin(2.0f * kPi * turns);
}

}  // namespace

float SungPitch::GlideProgress(float u) {
    u = std::min(1.0f, std::max(0.0f, u));
    const float bump = std::sin(kPi * u);
    return Smooth(u) + kOvershoot * bump * bump * u * u * u;
}

float SungPitch::DriftCents(float frame) {
    // Three slow waves, incommensurate, whose amplitudes add up to kDriftCents.
    constexpr float kHz[] = {0.23f, 0.41f, 0.67f};
    constexpr float kShare[] = {0.5f, 0.3f, 0.2f};
    const float seconds = frame / kFramesPerSecond;
    float cents = 0.0f;
    for (int i = 0; i < 3; ++i) {
        cents += kDriftCents * kShare[i] * std::sin(2.0f * kPi * kHz[i] * seconds + Phases()[static_cast<size_t>(i)]);
    }
    return cents;
}

float SungPitch::HzAt(const std::vector<Note>& notes, std::size_t index, float frame) {
    const Note& note = notes[index];
    if (note.hz <= 0) {
        return 0.0f;
    }
    const float length = note.end - note.start;
    const float t = frame - note.start;
    float cents = DriftCents(frame);
    // A glide only from a note that sounds right up to this one, from the note's
    // lead on, else a scoop from below; either ends by the note's middle, however
    // short the note.
    const bool joined = index > 0 && notes[index - 1].hz > 0 && notes[index - 1].end >= note.start;
    if (joined) {
        const float lead = std::max(0.0f, note.lead);
        const float approach = std::min(static_cast<float>(kGlideFrames), lead + std::floor(length / 2));
        if (approach > 0 && t + lead < approach) {
            const float interval = 1200.0f * std::log2(notes[index - 1].hz / note.hz);
            cents += interval * (1.0f - GlideProgress((t + lead) / approach));
        }
    } else if (const float approach = std::min(static_cast<float>(kScoopFrames), std::floor(length / 2));
               approach > 0 && t < approach) {
        cents += kScoopCents * (1.0f - Smooth(t / approach));
    }
    if (length > kVibratoLongerThan && t >= kVibratoFrom) {
        cents += VibratoCents(note.start + length / 2, frame, t);
    }
    return note.hz * std::pow(2.0f, cents / 1200.0f);
}

}  // namespace quorvel::standin
