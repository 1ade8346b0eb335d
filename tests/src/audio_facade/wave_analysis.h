/*
 * Reads a WAV file into floats and measures which tones it holds, so that a test can check
 * rendered audio by pitch and strength. ReadWavFirstChannel supplies the samples and rate;
 * ToneMagnitude weighs one frequency in a window of them, and Fundamental calls it repeatedly to
 * find the pitch. KeyToHz gives the frequency to expect for a note.
 */
#pragma once

#include <QByteArray>
#include <QFile>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvel::test {

// The first channel of a 16- or 24-bit PCM WAV file as floats, and its rate; empty
// when the file is no such WAV.
struct MonoSamples {
    std::vector<float> samples;
    int sample_rate = 0;
};

inline MonoSamples ReadWavFirstChannel(const QString& path) {
    MonoSamples result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return result;
    }
    auto u16 = [&](qsizetype at) {
        return static_cast<int>(static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
    };
    auto u32 = [&](qsizetype at) { return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16); };
    int channels = 0;
    int bits = 0;
    // Chunks follow the 12-byte RIFF header, each with a 4-byte id and a 4-byte size. The format
    // chunk has to come before the data chunk, which is skipped while channels and bits are
    // unknown.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            channels = u16(body + 2);
            result.sample_rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
        } else if (id == "data" && channels > 0 && (bits == 16 || bits == 24)) {
            // A declared size that runs past the file is cut to the bytes present, and an
            // incomplete last frame is left out.
            const qsizetype end = std::min<qsizetype>(body + size, bytes.size());
            const int width = bits / 8;
            for (qsizetype frame = body; frame + width * channels <= end; frame += width * channels) {
                // Little-endian, sign taken from the top byte: the sample scaled to [-1, 1).
                std::int32_t value = 0;
                for (int byte = 0; byte < width; ++byte) {
                    value |= static_cast<std::int32_t>(static_cast<std::uint8_t>(bytes[frame + byte])) << (8 * byte);
                }
                const int unused = 32 - bits;
                // At 16 bits the bytes FF FF give 65535; moved to the top of the word and shifted
                // back with the sign, that becomes -1, stored as -1/32768.
                value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << unused) >> unused;
                result.samples.push_back(static_cast<float>(value / std::ldexp(1.0, bits - 1)));
            }
            return result;
        }
        // RIFF pads chunks to an even length, so a size of 5 advances by 6.
        at = body + size + (size & 1);
    }
    result.samples.clear();
    return result;
}

// Magnitude of one frequency over samples [first, first + count), by Goertzel.
inline double ToneMagnitude(const std::vector<float>& samples, int rate, size_t first, size_t count, double hz) {
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = first; i < first + count && i < samples.size(); ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can push the sum slightly below zero, which the square root must not see. Dividing
    // by count makes a sine of amplitude A read about A/2 for any window of whole periods.
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / static_cast<double>(count);
}

// The fundamental within [low, high] Hz: the candidate whose first five harmonics
// carry the most energy together.
inline double Fundamental(const std::vector<float>& samples, int rate, size_t first, size_t count, double low,
                          double high) {
    double best = 0.0;
    double best_score = -1.0;
    // From 150 to 500 Hz this tries 701 candidates, each costing five passes over the window.
    for (double hz = low; hz <= high; hz += 0.5) {
        double score = 0.0;
        for (int harmonic = 1; harmonic <= 5; ++harmonic) {
            score += ToneMagnitude(samples, rate, first, count, hz * harmonic);
        }
        // On a tie the lower frequency stays.
        if (score > best_score) {
            best_score = score;
            best = hz;
        }
    }
    return best;
}

// Equal temperament with key 69 at 440 Hz: key 60 is nine semitones lower, about 261.6 Hz.
inline double KeyToHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

}  // namespace quorvel::test
