/*
 * Measures a stretch of samples, given as a start index and a count: its level, pitch, share of
 * high frequencies and resonance peaks. The functions keep no state, so they can be called in any
 * order. PeakWindowDb takes its levels from RmsDb, which stops at the vector's end, and YinPitch
 * returns 0 for a stretch that runs past it. ShareAbove and LpcPeaks index without a check, so the
 * caller must keep the stretch inside the vector.
 */
#include "voice_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace synthesis_test {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double RmsDb(const std::vector<float>& samples, size_t first, size_t count) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = first; i < first + count && i < samples.size(); ++i, ++n) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    // Ten times the log of the mean square equals twenty times the log of the RMS: a full-scale
    // sine has a mean of 0.5 and gives about -3 dB. An empty or silent stretch has no finite
    // logarithm and gives -300.
    return n > 0 && sum > 0 ? 10 * std::log10(sum / static_cast<double>(n)) : -300.0;
}

double PeakWindowDb(const std::vector<float>& samples, int rate, size_t first, size_t count) {
    // Whole samples, so 44 at 44100 Hz. The window is also the step, so the rate must be at least
    // 1000. A tail shorter than one window is not measured.
    const size_t window = static_cast<size_t>(rate / 1000);
    double peak = -300;
    for (size_t at = first; at + window <= first + count; at += window) {
        peak = std::max(peak, RmsDb(samples, at, window));
    }
    return peak;
}

double YinPitch(const std::vector<float>& samples, int rate, size_t first, size_t count, double low, double high) {
    const size_t min_lag = static_cast<size_t>(rate / high);
    // Lags are periods in samples: 200 to 400 Hz at a rate of 44100 gives lags 110 to 221.
    const size_t max_lag = static_cast<size_t>(rate / low) + 1;
    if (count <= 2 * max_lag || first + count > samples.size()) {
        return 0;
    }
    const size_t span = count - max_lag;
    std::vector<double> d(max_lag + 2, 0.0);
    for (size_t lag = 1; lag <= max_lag + 1; ++lag) {
        for (size_t i = 0; i < span; ++i) {
            const double diff = static_cast<double>(samples[first + i]) - samples[first + i + lag];
            d[lag] += diff * diff;
        }
    }
    // Cumulative mean normalised difference; the first dip under the threshold.
    std::vector<double> normalised(d.size(), 1.0);
    double running = 0;
    for (size_t lag = 1; lag < d.size(); ++lag) {
        running += d[lag];
        normalised[lag] = running > 0 ? d[lag] * static_cast<double>(lag) / running : 1.0;
    }
    // The first dip under the threshold, else the deepest one in the range.
    constexpr double kThreshold = 0.15;
    size_t best = 0;
    // A dip is a lag no higher than both its neighbours. The first one under the threshold ends
    // the search, since multiples of the period dip as well. Starting at 2 or later leaves 0 free
    // to mean that none was found.
    for (size_t lag = std::max<size_t>(min_lag, 2); lag <= max_lag; ++lag) {
        if (normalised[lag] > normalised[lag - 1] || normalised[lag] > normalised[lag + 1]) {
            continue;
        }
        if (best == 0 || normalised[lag] < normalised[best]) {
            best = lag;
        }
        if (normalised[lag] < kThreshold) {
            best = lag;
            break;
        }
    }
    if (best == 0) {
        return 0;
    }
    // The vertex of a parabola through the dip and its neighbours gives a fraction of a lag. With
    // 0.3, 0.1 and 0.2 around lag 100 the shift is 0.5 * 0.1 / 0.3 = 0.167, so a rate of 44100
    // gives 440.3 Hz, not 441.
    const double a = normalised[best - 1], b = normalised[best], c = normalised[best + 1];
    const double denominator = a - 2 * b + c;
    const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0.0;
    return rate / (static_cast<double>(best) + shift);
}

double ShareAbove(const std::vector<float>& samples, int rate, size_t first, size_t count, double hz) {
    // A plain DFT: the stretches measured are a few hundred samples long.
    double above = 0;
    double total = 0;
    // Bin 0 is left out, so a constant offset adds to neither sum.
    for (size_t bin = 1; bin <= count / 2; ++bin) {
        std::complex<double> sum = 0;
        const double w = -2 * kPi * static_cast<double>(bin) / static_cast<double>(count);
        for (size_t i = 0; i < count; ++i) {
            sum += static_cast<double>(samples[first + i]) * std::polar(1.0, w * static_cast<double>(i));
        }
        const double power = std::norm(sum);
        total += power;
        if (static_cast<double>(bin) * rate / static_cast<double>(count) > hz) {
            above += power;
        }
    }
    return total > 0 ? above / total : 0.0;
}

std::vector<double> LpcPeaks(const std::vector<float>& samples, int rate, size_t first, size_t count, int order) {
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i) {
        const double previous = first + i > 0 ? samples[first + i - 1] : 0.0;
        const double hamming = 0.54 - 0.46 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(count - 1));
        x[i] = (samples[first + i] - 0.97 * previous) * hamming;
    }
    std::vector<double> r(order + 1, 0.0);
    for (int lag = 0; lag <= order; ++lag) {
        for (size_t i = static_cast<size_t>(lag); i < count; ++i) {
            r[lag] += x[i] * x[i - lag];
        }
    }
    // Levinson-Durbin for the predictor a[1..order] of 1 - sum a z^-k.
    std::vector<double> a(order + 1, 0.0);
    double error = r[0];
    // Silence has r[0] = 0 and skips the recursion, which leaves a flat envelope and no peaks.
    for (int m = 1; m <= order && error > 0; ++m) {
        double k = r[m];
        for (int j = 1; j < m; ++j) {
            k -= a[j] * r[m - j];
        }
        k /= error;
        // The update reads a[j] and a[m - j] of the previous order, so it writes to a copy.
        std::vector<double> next(a);
        next[m] = k;
        for (int j = 1; j < m; ++j) {
            next[j] = a[j] - k * a[m - j];
        }
        a = next;
        error *= 1 - k * k;
    }
    // The envelope 1/|A| on a 5 Hz grid, and its local maxima.
    std::vector<double> envelope;
    const double step = 5;
    for (double hz = 0; hz < rate / 2.0; hz += step) {
        std::complex<double> sum = 1;
        for (int j = 1; j <= order; ++j) {
            sum -= a[j] * std::polar(1.0, -2 * kPi * hz * j / rate);
        }
        envelope.push_back(1 / std::abs(sum));
    }
    std::vector<double> peaks;
    for (size_t i = 1; i + 1 < envelope.size(); ++i) {
        // A flat top of two points counts once, at its lower frequency.
        if (envelope[i] > envelope[i - 1] && envelope[i] >= envelope[i + 1]) {
            peaks.push_back(static_cast<double>(i) * step);
        }
    }
    return peaks;
}

}  // namespace synthesis_test
