/*
 * Makes test voices by arithmetic and passes them through a hall with sox. Legato turns notes into
 * a line, a key and a gain for each sample, and Sing renders a line as a sum of harmonics. Speech
 * draws a line of its own and gives it to Sing, then adds hisses cut from Noise. Random numbers
 * come from a state local to each call, so the same seed gives the same samples.
 */
#include "sung_takes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sung_takes {

namespace {

constexpr double kPi = 3.14159265358979;

// A uniform number in [0, 1) from a linear congruential state.
double Uniform(unsigned& state) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat soonest, so they are dropped. The 24 bits left, over
    // 2^24, stay below 1.
    return double(state >> 8) / double(1u << 24);
}

// The amplitude of harmonic h at `hz`: 1/h, lifted around the formants of /a/
// so that the second and third harmonics can outweigh the first.
double HarmonicAmplitude(int h, double hz, bool vowel) {
    if (!vowel) {
        return 1.0 / h;
    }
    const auto formant = [hz](double centre, double width, double lift) {
        return lift * std::exp(-std::pow((hz - centre) / width, 2));
    };
    // With a 375 Hz fundamental the second harmonic falls on 750 Hz and gets about 5.1 / 2 = 2.55,
    // against 1.12 for the first.
    return (1 + formant(750, 200, 4) + formant(1200, 250, 2.5) + formant(2600, 400, 1)) / h;
}

}  // namespace

double KeyHz(double key) { return 440.0 * std::pow(2.0, (key - 69) / 12); }

// The notes must not be empty and must be in order of arrival. Samples before the first arrival
// keep a gain of 0, which Sing takes as silence.
Line Legato(const std::vector<LegatoNote>& notes, double end, int rate) {
    Line line;
    const size_t count = size_t(end * rate);
    line.key.assign(count, 0);
    line.gain.assign(count, 0);
    const double first = notes.front().arrive;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        if (t < first || t >= end) {
            continue;
        }
        size_t n = 0;
        // A note takes over when its glide starts, so that it reaches its key at its arrival time.
        while (n + 1 < notes.size() && t >= notes[n + 1].arrive - notes[n + 1].glide_seconds) {
            ++n;
        }
        double key = notes[n].key;
        const double into = t - (notes[n].arrive - notes[n].glide_seconds);
        if (n > 0 && into < notes[n].glide_seconds) {
            // A half cosine leaves the old key and meets the new one without a corner. From 64 to
            // 67, arriving at 0.80 s after a glide of 0.06 s, the key is 65.5 at 0.77 s. A glide
            // of 0 never gets here, so nothing is divided by zero.
            const double progress = (1 - std::cos(kPi * into / notes[n].glide_seconds)) / 2;
            key = notes[n - 1].key + (notes[n].key - notes[n - 1].key) * progress;
        }
        line.key[i] = key;
        // Ramps of 20 ms at both ends of the line avoid clicks; notes in between join at full
        // gain.
        line.gain[i] = std::min({1.0, (t - first) / 0.02, (end - t) / 0.02});
    }
    return line;
}

std::vector<float> Sing(const Line& line, int rate, VoiceStyle style) {
    std::vector<float> samples(line.key.size(), 0.0f);
    unsigned state = style.seed;
    double phase = 0;      // of the fundamental, within the period
    int period = 0;        // how many periods the voice has sung
    double stretch = 1;    // this period's length over the key's
    for (size_t i = 0; i < samples.size(); ++i) {
        if (line.gain[i] <= 0) {
            continue;
        }
        const double hz = KeyHz(line.key[i]);
        // Adding up the phase, rather than computing it from the time, keeps the wave continuous
        // while the key moves.
        phase += 2 * kPi * hz / rate / stretch;
        if (phase >= 2 * kPi) {
            phase -= 2 * kPi;
            ++period;
            // The length changes only between periods. An alternation of 0.02 makes even periods
            // 1.01 and odd ones 0.99 of the key's length, and jitter adds a random part on top.
            stretch = 1 + (period % 2 == 0 ? style.alternation : -style.alternation) / 2 +
                      style.jitter * (2 * Uniform(state) - 1);
        }
        double value = 0;
        // Staying under half the rate keeps harmonics from folding back: at 16000 Hz the limit is
        // 7200 Hz.
        const double top = std::min(style.highest_hz, 0.45 * rate);
        for (int h = 1; h * hz <= top; ++h) {
            // Skipped harmonics change neither phase nor random state, so a second call with a
            // higher lowest_hz gives the upper part of the same voice, sample for sample.
            if (h * hz >= style.lowest_hz) {
                value += HarmonicAmplitude(h, h * hz, style.vowel) * std::sin(h * phase);
            }
        }
        samples[i] = float(0.1 * line.gain[i] * value);
    }
    return samples;
}

std::vector<float> Speech(double seconds, unsigned seed) {
    constexpr int kRate = 16000;
    Line line;
    line.key.assign(size_t(seconds * kRate), 0);
    line.gain.assign(line.key.size(), 0);
    std::vector<double> hiss(line.key.size(), 0);
    unsigned state = seed;
    double t = 0.2;
    double base = 50;  // the speaking key, falling through the phrase
    // A syllable lasts at most 0.08 + 0.24 = 0.32 s, so one that starts before this limit ends
    // inside the arrays. The order of the random draws is part of what a seed yields.
    while (t < seconds - 0.4) {
        const double consonant = 0.03 + 0.05 * Uniform(state);
        const double vowel = 0.12 + 0.12 * Uniform(state);
        // A contour that keeps moving: up, down or down and up, 4 to 9 semitones.
        const int shape = int(Uniform(state) * 3);
        const double span = 4 + 5 * Uniform(state);
        for (size_t i = size_t(t * kRate); i < size_t((t + consonant) * kRate); ++i) {
            hiss[i] = 1;
        }
        const double from = t + consonant;
        for (size_t i = size_t(from * kRate); i < size_t((from + vowel) * kRate); ++i) {
            const double x = (double(i) / kRate - from) / vowel;
            const double move = shape == 0 ? x : shape == 1 ? 1 - x : std::abs(2 * x - 1);
            line.key[i] = base - span / 2 + span * move;
            // x * vowel is the time since the vowel began, in seconds. Rounding down can put the
            // first sample just before it, where the gain is not positive and Sing passes over it.
            line.gain[i] = std::min({1.0, x * vowel / 0.02, (1 - x) * vowel / 0.03});
        }
        t = from + vowel + (Uniform(state) < 0.3 ? 0.15 : 0.0);
        base -= 0.4;
    }
    std::vector<float> samples = Sing(line, kRate, {0.01, 0.01, 4000, 0, true, seed});
    const std::vector<float> noise = Noise(samples.size(), 0.05, seed + 1);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] += float(hiss[i]) * noise[i];
    }
    return samples;
}

std::vector<float> Noise(size_t count, double rms, unsigned seed) {
    std::vector<float> noise(count);
    unsigned state = seed;
    for (float& sample : noise) {
        // Uniform noise of width w has an RMS of w / sqrt(12), so the factor brings it to rms; for
        // 0.05 the samples stay within about 0.087.
        sample = float(rms * std::sqrt(12.0) * (Uniform(state) - 0.5));
    }
    return noise;
}

std::vector<float> InAHall(const std::vector<float>& samples, int rate, double wet) {
    QTemporaryDir folder;
    QFile dry_file(folder.filePath("dry.f32"));
    if (!dry_file.open(QIODevice::WriteOnly) ||
        dry_file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(float))) < 0) {
        return {};
    }
    dry_file.close();
    const QStringList raw{"-t", "raw", "-r", QString::number(rate), "-e", "floating-point", "-b", "32", "-c", "1"};
    const QString wet_path = folder.filePath("wet.f32");
    // Raw files have no header, so the format is given for input and output alike. With -w sox
    // returns the reverberation alone, and the dry samples are added below at their own level.
    if (QProcess::execute("sox", raw + QStringList{dry_file.fileName()} + raw +
                                     QStringList{wet_path, "reverb", "-w", "50", "50", "100"}) != 0) {
        return {};
    }
    QFile wet_file(wet_path);
    if (!wet_file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = wet_file.readAll();
    std::vector<float> hall(size_t(bytes.size()) / sizeof(float));
    std::memcpy(hall.data(), bytes.constData(), hall.size() * sizeof(float));
    std::vector<float> mixed(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // The result is as long as the input: a longer tail is cut and a shorter one counts as
        // silence.
        mixed[i] = float(samples[i] + wet * (i < hall.size() ? hall[i] : 0.0f));
    }
    return mixed;
}

double Rms(const std::vector<float>& samples, size_t from, size_t to) {
    double energy = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) {
        energy += double(samples[i]) * samples[i];
    }
    // The divisor is the length asked for, so samples past the end count as zeros.
    return to > from ? std::sqrt(energy / double(to - from)) : 0;
}

}  // namespace sung_takes
