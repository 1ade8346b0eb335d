#pragma once

#include <memory>

namespace quorvel {

// The nine numbers that shape the vibrato of one note. All zeros means none.
class Vibrato {
public:
    Vibrato() = default;
    Vibrato(float start_percent, float end_percent, float freq, float amp, float phase, float attack_len,
            float attack_vol, float release_len, float release_vol);
    // A copy of the other's values; all zeros for a null pointer.
    explicit Vibrato(const std::shared_ptr<Vibrato>& other);

    void Set(float start_percent, float end_percent, float freq, float amp, float phase, float attack_len,
             float attack_vol, float release_len, float release_vol);
    // A null pointer changes nothing.
    void CopyFrom(const std::shared_ptr<Vibrato>& other);
    void Print() const;

    float start_percent() const { return start_percent_; }
    void set_start_percent(float value) { start_percent_ = value; }
    float end_percent() const { return end_percent_; }
    void set_end_percent(float value) { end_percent_ = value; }
    float freq() const { return freq_; }
    void set_freq(float value) { freq_ = value; }
    float amp() const { return amp_; }
    void set_amp(float value) { amp_ = value; }
    float phase() const { return phase_; }
    void set_phase(float value) { phase_ = value; }
    float attack_len() const { return attack_len_; }
    void set_attack_len(float value) { attack_len_ = value; }
    float attack_vol() const { return attack_vol_; }
    void set_attack_vol(float value) { attack_vol_ = value; }
    float release_len() const { return release_len_; }
    void set_release_len(float value) { release_len_ = value; }
    float release_vol() const { return release_vol_; }
    void set_release_vol(float value) { release_vol_ = value; }

private:
    float start_percent_ = 0.0f;  // fraction of the note's width where it begins
    float end_percent_ = 0.0f;
    float freq_ = 0.0f;
    float amp_ = 0.0f;    // trough to crest, in semitones
    float phase_ = 0.0f;  // in half turns
    float attack_len_ = 0.0f;
    float attack_vol_ = 0.0f;
    float release_len_ = 0.0f;
    float release_vol_ = 0.0f;
};

}  // namespace quorvel
