#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace audio {

// The metronome's tone: a square wave whose rate and amplitude may be changed from
// the message thread while the audio thread renders.
class SquareOscillator {
public:
    explicit SquareOscillator(int sample_rate);

    void setSampleRate(int rate);
    void setFrequency(double hz);
    double frequency() const { return frequency_.load(std::memory_order_relaxed); }
    void setEnabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }

    // Writes `samples` values into `out`, or silence when disabled.
    void Render(float* out, int samples);

private:
    std::atomic<bool> enabled_{true};
    double phase_ = 0.0;
    std::atomic<float> amplitude_{0.44f};
    std::atomic<double> phaseIncrement_{0.0};
    std::atomic<double> frequency_{600.0};
    std::atomic<int> sampleRate_;
};

}  // namespace audio
