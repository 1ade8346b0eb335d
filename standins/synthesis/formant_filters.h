#pragma once

#include <algorithm>
#include <cmath>
#include <complex>

// The second-order sections of a cascade/parallel formant synthesizer in the
// manner of Klatt (1980): resonators and anti-resonators of unity gain at 0 Hz
// for the cascade, a band-pass of unity peak gain for the noise branch.
namespace quorvel::standin {

namespace filter_detail {
constexpr double kPi = 3.14159265358979323846;
// Resonances at or above this share of the sample rate are left out: they
// could not be represented, and the recursion would no longer be stable.
constexpr double kHighestShare = 0.45;
constexpr double kNarrowestHz = 20;

// y[n] = a x[n] + b y[n-1] + c y[n-2], a resonance of unity gain at 0 Hz; a pass
// straight through where the resonance is left out.
struct ResonanceCoefficients {
    double a = 1, b = 0, c = 0;

    static ResonanceCoefficients At(double hz, double width_hz, double sample_rate) {
        ResonanceCoefficients k;
        if (!(hz > 0) || hz >= kHighestShare * sample_rate) {
            return k;
        }
        const double r = std::exp(-kPi * std::max(width_hz, kNarrowestHz) / sample_rate);
        k.c = -r * r;
        k.b = 2 * r * std::cos(2 * kPi * hz / sample_rate);
        k.a = 1 - k.b - k.c;
        return k;
    }
};

}  // namespace filter_detail

class Resonator {
public:
    void Tune(double hz, double width_hz, double sample_rate) {
        const auto k = filter_detail::ResonanceCoefficients::At(hz, width_hz, sample_rate);
        a_ = k.a;
        b_ = k.b;
        c_ = k.c;
    }
    double Step(double x) {
        const double y = a_ * x + b_ * y1_ + c_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }
    // The gain at the frequency whose z^-1 and z^-2 are given.
    std::complex<double> Response(std::complex<double> z1, std::complex<double> z2) const {
        return a_ / (1.0 - b_ * z1 - c_ * z2);
    }

private:
    double a_ = 1, b_ = 0, c_ = 0;
    double y1_ = 0, y2_ = 0;
};

// The inverse of a resonator: a pair of zeros, for the nasal murmur.
class AntiResonator {
public:
    void Tune(double hz, double width_hz, double sample_rate) {
        const auto k = filter_detail::ResonanceCoefficients::At(hz, width_hz, sample_rate);
        a_ = 1 / k.a;
        b_ = -k.b / k.a;
        c_ = -k.c / k.a;
    }
    double Step(double x) {
        const double y = a_ * x + b_ * x1_ + c_ * x2_;
        x2_ = x1_;
        x1_ = x;
        return y;
    }
    std::complex<double> Response(std::complex<double> z1, std::complex<double> z2) const {
        return a_ + b_ * z1 + c_ * z2;
    }

private:
    double a_ = 1, b_ = 0, c_ = 0;
    double x1_ = 0, x2_ = 0;
};

// Constant-peak band-pass (zeros at 0 Hz and at half the rate): frication and
// bursts carry nothing below their band.
class BandPass {
public:
    void Tune(double hz, double width_hz, double sample_rate) {
        using namespace filter_detail;
        const double centre = std::min(hz, kHighestShare * sample_rate);
        const double w = 2 * kPi * centre / sample_rate;
        const double q = centre / std::max(width_hz, kNarrowestHz);
        const double alpha = std::sin(w) / (2 * q);
        const double norm = 1 / (1 + alpha);
        b0_ = alpha * norm;
        a1_ = -2 * std::cos(w) * norm;
        a2_ = (1 - alpha) * norm;
    }
    double Step(double x) {
        const double y = b0_ * (x - x2_) - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace quorvel::standin
