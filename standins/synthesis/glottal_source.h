#pragma once

#include <array>
#include <cmath>

namespace quorvel::standin {

// The voice at the glottis: the derivative of a KLGLOTT88-style flow pulse
// (2x - 3x² over the open phase, nothing while closed), whose sudden return at
// closure is the main excitation. That step is smoothed by a polyBLEP so that
// high voices do not alias; the output lags one sample for it.
class GlottalSource {
public:
    // The next sample at this fundamental; `open` tells whether the glottis is
    // open, which lets breath noise pulse with the voice.
    double Next(double hz, double sample_rate, bool* open) {
        const double step = hz / sample_rate;
        phase_ += step;
        if (phase_ >= 1) {
            phase_ -= 1;
        }
        double now = 0;
        if (phase_ < kOpenShare) {
            const double x = phase_ / kOpenShare;
            now = 2 * x - 3 * x * x;
        } else if (phase_ - step < kOpenShare && step > 0) {
            // Closed during this sample: the step from -1 to 0 lies `after`
            // samples back.
            const double after = (phase_ - kOpenShare) / step;
            now += -0.5 * (1 - after) * (1 - after);
            held_ += 0.5 * after * after;
        }
        *open = phase_ < kOpenShare;
        const double out = held_;
        held_ = now;
        return out;
    }

    static constexpr int kHarmonics = 96;
    // The power of each harmonic of the pulse (index 0 for the fundamental),
    // whatever its fundamental: the pulse keeps its shape and height.
    static const std::array<double, kHarmonics>& HarmonicPowers() {
        static const std::array<double, kHarmonics> powers = [] {
            std::array<double, kHarmonics> table{};
            constexpr int kPoints = 8192;
            constexpr double kTwoPi = 6.283185307179586;
            for (int h = 1; h <= kHarmonics; ++h) {
                double re = 0;
                double im = 0;
                for (int n = 0; n < kPoints; ++n) {
                    const double phase = (n + 0.5) / kPoints;
                    const double x = phase / kOpenShare;
                    const double pulse = phase < kOpenShare ? 2 * x - 3 * x * x : 0.0;
                    re += pulse * std::cos(kTwoPi * h * phase) / kPoints;
                    im -= pulse * std::sin(kTwoPi * h * phase) / kPoints;
                }
                table[size_t(h - 1)] = 2 * (re * re + im * im);
            }
            return table;
        }();
        return powers;
    }

private:
    static constexpr double kOpenShare = 0.5;
    double phase_ = 0;
    double held_ = 0;
};

}  // namespace quorvel::standin
