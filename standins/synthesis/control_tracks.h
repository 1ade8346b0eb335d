#pragma once

#include <cstddef>
#include <vector>

#include "frame_curves.h"
#include "phone_timeline.h"

namespace quorvel::standin {

// The synthesizer's controls over a fragment, one value per control step of
// about a millisecond (index k at sample k × step), from the phones and the
// per-frame curves. Formants move smoothly from phone to phone; amplitudes
// switch within a millisecond or two, so onsets stay where the phones put them.
struct ControlTracks {
    int step = 1;         // samples per control step
    size_t samples = 0;   // the fragment's length
    std::vector<float> f0;             // Hz, following the request's curve
    std::vector<float> f1, f2, f3;     // cascade formants, Hz
    std::vector<float> nasal_zero;     // Hz; at the nasal pole when oral
    std::vector<float> voice;          // glottal amplitude
    std::vector<float> breathiness;    // noise pulsed with the glottis
    std::vector<float> aspiration;     // steady noise through the tract
    std::vector<float> frication;      // noise through the band-pass
    std::vector<float> noise_hz, noise_width;
    std::vector<float> gate;           // 0 inside silences

    static ControlTracks Plan(const std::vector<PhoneSpan>& spans, const FrameCurves& curves, int sample_rate);

    static constexpr double kNasalPoleHz = 270;
};

}  // namespace quorvel::standin
