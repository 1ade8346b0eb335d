#pragma once

#include <vector>

#include "control_tracks.h"
#include "singing_voice.h"

namespace quorvel::standin {

// The stand-in's default voice: sings the phones of a wave request on its pitch
// curve, as a small cascade/parallel formant synthesizer. A glottal pulse at the
// frame's F0 runs through a nasal pole-zero pair and five formant resonators
// for vowels and voiced consonants; noise through a band-pass makes frication
// and bursts, and through the tract, aspiration and breath. Loudness follows
// `energyValue` (amplitude in proportion to it), breathiness `apValue`.
class PhoneSinger final : public SingingVoice {
public:
    explicit PhoneSinger(int sample_rate);

    std::string Sing(const QV::Singing::SingingParameter& param) const override;
    // The samples before encoding, within -1..1.
    std::vector<float> Samples(const QV::Singing::SingingParameter& param) const;

private:
    std::vector<float> Render(const ControlTracks& tracks) const;

    int sample_rate_;
};

}  // namespace quorvel::standin
