/*
 * Produces a square wave by stepping a phase through two pi, with relaxed atomics carrying the
 * settings that Render reads once per call, so a change lands at the next block.
 */
#include "audio/node/square_oscillator.h"

namespace audio {

SquareOscillator::SquareOscillator(int sample_rate) : sampleRate_(sample_rate) { setFrequency(600.0); }

void SquareOscillator::setSampleRate(int rate) {
    sampleRate_.store(rate, std::memory_order_relaxed);
    setFrequency(frequency());
}

void SquareOscillator::setFrequency(double hz) {
    frequency_.store(hz, std::memory_order_relaxed);
    // 600 Hz at 48000 gives about 0.0785 radians a sample, or 80 samples a cycle.
    phaseIncrement_.store(hz * juce::MathConstants<double>::twoPi / sampleRate_.load(std::memory_order_relaxed),
                          std::memory_order_relaxed);
}

void SquareOscillator::Render(float* out, int samples) {
    if (!enabled_.load(std::memory_order_relaxed)) {
        juce::FloatVectorOperations::clear(out, samples);
        return;
    }
    const float amplitude = amplitude_.load(std::memory_order_relaxed);
    const double increment = phaseIncrement_.load(std::memory_order_relaxed);
    for (int i = 0; i < samples; ++i) {
        out[i] = phase_ <= juce::MathConstants<double>::pi ? -amplitude : amplitude;
        phase_ += increment;
        if (phase_ > juce::MathConstants<double>::twoPi) {
            // Subtracting keeps the overshoot, so the pitch does not drift; one subtraction is
            // enough while the frequency stays below the sample rate.
            phase_ -= juce::MathConstants<double>::twoPi;
        }
    }
}

}  // namespace audio
