#include "voice_separator.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel::standin {

namespace {

constexpr double kPitchFramesPerSecond = 100;
// Without a pitch: the band a voice sings in.
constexpr double kBandLowHz = 150;
constexpr double kBandHighHz = 5000;
// Around each harmonic the mask is whole this many bins beyond the range the
// harmonic sweeps within the window, and falls to nothing over as many more.
constexpr double kWholeBins = 2.0;
constexpr double kFallBins = 1.5;
constexpr double kPi = 3.14159265358979;
constexpr double kRefineRange = 0.03;
constexpr int kRefineSteps = 30;
constexpr double kRefineHz = 5000;
// A harmonic is the voice's while it stands no more than 50 dB under the
// strongest; three missing in a row end the voice's spectrum.
constexpr double kStandOut = 0.00316;
constexpr int kMissingHarmonics = 3;

using Fft = std::unique_ptr<aubio_fft_t, void (*)(aubio_fft_t*)>;
using Vector = std::unique_ptr<fvec_t, void (*)(fvec_t*)>;

// About 93 ms: its bins narrow enough to part the harmonics of a low voice;
// a vibrato within it widens the harmonics' teeth of the mask.
int WindowLength(int rate) {
    int length = 256;
    while (length < rate / 11) {
        length *= 2;
    }
    return length;
}

// The voice's lowest and highest pitch over [from, to) seconds; {0, 0} when it
// has none at `centre`.
std::pair<double, double> PitchRange(const std::vector<float>& pitch_hz, double from, double to, double centre) {
    const auto at = [&pitch_hz](double seconds) {
        const long k = long(std::floor(seconds * kPitchFramesPerSecond));
        return k >= 0 && size_t(k) < pitch_hz.size() ? double(pitch_hz[size_t(k)]) : 0.0;
    };
    if (at(centre) <= 0) {
        return {0, 0};
    }
    double low = 1e9;
    double high = 0;
    for (double seconds = from; seconds < to; seconds += 1 / kPitchFramesPerSecond) {
        const double hz = at(seconds);
        if (hz > 0) {
            low = std::min(low, hz);
            high = std::max(high, hz);
        }
    }
    return {low, high};
}

// The magnitude spectrum near `bin`, between bins.
double MagnitudeAt(const std::vector<float>& magnitude, double bin) {
    const long b = long(std::lround(bin));
    return b >= 0 && size_t(b) < magnitude.size() ? magnitude[size_t(b)] : 0.0;
}

// The pitch tracker's pitch is a few hertz off at times, which its high
// harmonics multiply: the pitch within kRefineRange of it on which the
// spectrum's harmonics up to kRefineHz add up most.
double RefinedPitch(const std::vector<float>& magnitude, double hz, double bin_hz) {
    double best = hz;
    double best_sum = -1;
    // Outwards from the tracker's pitch, so that of equal sums the nearest wins.
    for (int i = 0; i <= 2 * kRefineSteps; ++i) {
        const int step = i % 2 == 0 ? i / 2 : -(i + 1) / 2;
        const double candidate = hz * (1 + kRefineRange * step / kRefineSteps);
        double sum = 0;
        for (int h = 1; h * candidate <= kRefineHz; ++h) {
            sum += MagnitudeAt(magnitude, h * candidate / bin_hz);
        }
        if (sum > best_sum) {
            best_sum = sum;
            best = candidate;
        }
    }
    return best;
}

// The share of each bin that is the voice's: where it has a pitch in [low,
// high], its harmonics as far up as they stand out of the spectrum (a tone of
// the accompaniment on a far harmonic of a plain voice is not the voice's);
// else the band.
void VoiceMask(double low, double high, double bin_hz, const std::vector<float>& magnitude, std::vector<float>& mask) {
    const size_t bins = mask.size();
    if (low <= 0) {
        for (size_t b = 0; b < bins; ++b) {
            const double hz = double(b) * bin_hz;
            mask[b] = hz >= kBandLowHz && hz <= kBandHighHz ? 1.0f : 0.0f;
        }
        return;
    }
    std::fill(mask.begin(), mask.end(), 0.0f);
    const auto tooth = [&](int h) {
        const double first = h * low / bin_hz - kWholeBins;
        const double last = h * high / bin_hz + kWholeBins;
        return std::pair{first, last};
    };
    std::vector<double> peaks;
    for (int h = 1; tooth(h).first < double(bins); ++h) {
        const auto [first, last] = tooth(h);
        double peak = 0;
        for (long b = std::max(0L, long(std::ceil(first))); b <= long(last) && size_t(b) < bins; ++b) {
            peak = std::max(peak, double(magnitude[size_t(b)]));
        }
        peaks.push_back(peak);
    }
    const double strongest = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
    int highest = 0;  // the last harmonic before kMissingHarmonics in a row stand out no more
    for (int h = 1, missing = 0; h <= int(peaks.size()) && missing < kMissingHarmonics; ++h) {
        if (peaks[size_t(h - 1)] >= strongest * kStandOut) {
            highest = h;
            missing = 0;
        } else {
            ++missing;
        }
    }
    for (int h = 1; h <= highest; ++h) {
        const auto [first, last] = tooth(h);
        const long from = std::max(0L, long(std::floor(first - kFallBins)));
        const long to = std::min(long(bins) - 1, long(std::ceil(last + kFallBins)));
        for (long b = from; b <= to; ++b) {
            const double outside = std::max({0.0, first - double(b), double(b) - last});
            mask[size_t(b)] = std::max(mask[size_t(b)], float(std::max(0.0, 1 - outside / kFallBins)));
        }
    }
}

}  // namespace

Separation VoiceSeparator::Separate(const std::vector<float>& samples, int channels, int rate,
                                    const std::vector<float>& pitch_hz) {
    Separation result;
    result.vocals.assign(samples.size(), 0.0f);
    if (channels <= 0 || rate <= 0 || samples.empty()) {
        result.accompaniment = samples;
        return result;
    }
    const int length = WindowLength(rate);
    const int hop = length / 4;
    const size_t frames = samples.size() / size_t(channels);
    const size_t bins = size_t(length / 2 + 1);
    const double bin_hz = double(rate) / length;
    Fft fft(new_aubio_fft(uint_t(length)), del_aubio_fft);
    std::vector<Vector> input;
    std::vector<Vector> spectrum;
    for (int c = 0; c < channels; ++c) {
        input.emplace_back(new_fvec(uint_t(length)), del_fvec);
        spectrum.emplace_back(new_fvec(uint_t(length)), del_fvec);
    }
    Vector output(new_fvec(uint_t(length)), del_fvec);
    std::vector<float> window(static_cast<size_t>(length), 0.0f);
    for (int i = 0; i < length; ++i) {
        window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * kPi * i / length));
    }
    // A squared Hann window at a quarter's hop adds up to 1.5 everywhere.
    constexpr float kOverlapGain = 1.5f;
    std::vector<float> mask(bins);
    std::vector<float> magnitude(bins);
    // Frame t covers samples [t × hop - length, t × hop): the first and last
    // frames reach over the edges, so that every sample gets the full overlap.
    for (long start = -long(length) + hop; start < long(frames); start += hop) {
        for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < length; ++i) {
                const long at = start + i;
                input[size_t(c)]->data[i] =
                    at >= 0 && at < long(frames) ? samples[size_t(at) * size_t(channels) + size_t(c)] * window[size_t(i)]
                                                 : 0.0f;
            }
            aubio_fft_do_complex(fft.get(), input[size_t(c)].get(), spectrum[size_t(c)].get());
        }
        const double from = double(start) / rate;
        const double to = double(start + length) / rate;
        auto [low, high] = PitchRange(pitch_hz, from, to, (from + to) / 2);
        for (size_t b = 0; b < bins; ++b) {
            const size_t im = b == 0 || b * 2 == size_t(length) ? b : size_t(length) - b;
            double energy = 0;
            for (int c = 0; c < channels; ++c) {
                const float* values = spectrum[size_t(c)]->data;
                energy += double(values[b]) * values[b] + (im != b ? double(values[im]) * values[im] : 0.0);
            }
            magnitude[b] = float(std::sqrt(energy));
        }
        if (low > 0) {
            const double centre = std::sqrt(low * high);
            const double scale = RefinedPitch(magnitude, centre, bin_hz) / centre;
            low *= scale;
            high *= scale;
        }
        VoiceMask(low, high, bin_hz, magnitude, mask);
        // The real part of bin b lies at b, its imaginary part at length - b.
        if (channels == 2) {
            const float* left = spectrum[0]->data;
            const float* right = spectrum[1]->data;
            for (size_t b = 0; b < bins; ++b) {
                const size_t im = b == 0 || b * 2 == size_t(length) ? b : size_t(length) - b;
                const double shared = double(left[b]) * right[b] + (im != b ? double(left[im]) * right[im] : 0.0);
                const double both = double(left[b]) * left[b] + double(right[b]) * right[b] +
                                    (im != b ? double(left[im]) * left[im] + double(right[im]) * right[im] : 0.0);
                mask[b] *= both > 0 ? float(std::clamp(2 * shared / both, 0.0, 1.0)) : 0.0f;
            }
        }
        for (int c = 0; c < channels; ++c) {
            float* values = spectrum[size_t(c)]->data;
            for (int j = 0; j < length; ++j) {
                values[j] *= mask[size_t(std::min(j, length - j))];
            }
            aubio_fft_rdo_complex(fft.get(), spectrum[size_t(c)].get(), output.get());
            for (int i = 0; i < length; ++i) {
                const long at = start + i;
                if (at >= 0 && at < long(frames)) {
                    result.vocals[size_t(at) * size_t(channels) + size_t(c)] +=
                        output->data[i] * window[size_t(i)] / kOverlapGain;
                }
            }
        }
    }
    result.accompaniment.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        result.accompaniment[i] = samples[i] - result.vocals[i];
    }
    return result;
}

}  // namespace quorvel::standin
