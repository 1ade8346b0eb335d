#pragma once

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

private:
    static constexpr double kOpenShare = 0.5;
    double phase_ = 0;
    double held_ = 0;
};

}  // namespace quorvel::standin
