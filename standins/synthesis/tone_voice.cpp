#include "tone_voice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frame_curves.h"
#include "wave_file.h"

namespace quorvel::standin {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFrameSeconds = FrameCurves::kFrameSeconds;
constexpr double kHighestHarmonicHz = 5000.0;
constexpr double kOutputGain = 0.5;

// Three resonances of an open "a": centre and width in Hz, relative gain.
struct Formant {
    double centre, width, gain;
};
constexpr Formant kVowel[] = {{730, 90, 1.0}, {1090, 110, 0.5}, {2440, 170, 0.25}};

double VowelGain(double hz) {
    double gain = 0.08;  // a floor so that no harmonic vanishes completely
    for (const Formant& f : kVowel) {
        const double off = (hz - f.centre) / f.width;
        gain += f.gain / (1.0 + off * off);
    }
    return gain;
}

}  // namespace

ToneVoice::ToneVoice(int sample_rate) : sample_rate_(sample_rate) {}

std::string ToneVoice::Sing(const QV::Singing::SingingParameter& param) const {
    const FrameCurves curves = FrameCurves::Read(param);
    const int frames = curves.frames;
    const std::vector<double>& hz = curves.hz;
    std::vector<double> level(frames, 0.0);
    for (int i = 0; i < frames; ++i) {
        level[i] = hz[i] > 0 ? curves.energy[i] : 0.0;
    }

    const double per_frame = sample_rate_ * kFrameSeconds;
    const size_t total = static_cast<size_t>(std::llround(frames * per_frame));
    std::vector<float> samples(total, 0.0f);
    std::vector<double> harmonic_gain;
    double phase = 0;
    for (int f = 0; f < frames; ++f) {
        if (hz[f] <= 0) {
            continue;
        }
        const size_t first = static_cast<size_t>(std::llround(f * per_frame));
        const size_t last = std::min(total, static_cast<size_t>(std::llround((f + 1) * per_frame)));
        const double pitch = hz[f];
        // A sung run starts from and ends in silence within its first and last
        // frame, so that onsets and ends do not click.
        const double from = (f > 0 && hz[f - 1] > 0) ? level[f] : 0.0;
        const double to = (f + 1 < frames && hz[f + 1] > 0) ? level[f + 1] : 0.0;
        const int harmonics = std::max(1, static_cast<int>(std::min(kHighestHarmonicHz, 0.45 * sample_rate_) / pitch));
        harmonic_gain.assign(harmonics, 0.0);
        double sum = 0;
        for (int k = 1; k <= harmonics; ++k) {
            harmonic_gain[k - 1] = VowelGain(k * pitch) / k;
            sum += harmonic_gain[k - 1];
        }
        const double step = 2 * kPi * pitch / sample_rate_;
        const double span = static_cast<double>(last - first);
        // The fundamental turns as a unit phasor, exact at each frame's start, so a
        // sample costs no sine; sin(k*phase) follows by the Chebyshev recurrence.
        double re = std::cos(phase);
        double im = std::sin(phase);
        const double turn_re = std::cos(step);
        const double turn_im = std::sin(step);
        for (size_t n = first; n < last; ++n) {
            const double at = span > 0 ? (n - first) / span : 0.0;
            const double amplitude = kOutputGain * (from + (to - from) * at) / sum;
            const double c2 = 2 * re;
            double prev = 0;
            double cur = im;
            double value = 0;
            for (int k = 0; k < harmonics; ++k) {
                value += harmonic_gain[k] * cur;
                const double next = c2 * cur - prev;
                prev = cur;
                cur = next;
            }
            const double sample = std::clamp(amplitude * value, -1.0, 1.0);
            samples[n] = static_cast<float>(sample);
            const double next_re = re * turn_re - im * turn_im;
            im = re * turn_im + im * turn_re;
            re = next_re;
        }
        phase = std::fmod(phase + step * span, 2 * kPi);
    }
    return EncodeWave(samples, sample_rate_);
}

}  // namespace quorvel::standin
