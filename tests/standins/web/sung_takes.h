#pragma once

#include <cstddef>
#include <vector>

// Takes that the job service's tests and benchmarks synthesise: a voice of many
// harmonics along a line of keys, with the unevenness of a real voice, and the
// sound around it (noise, a hall, a bass).
namespace sung_takes {

double KeyHz(double key);

// What a voice does at each sample: its key (fractional while it glides) and
// its loudness (0 where it is silent).
struct Line {
    std::vector<double> key;
    std::vector<double> gain;
};

// One held key of a legato line: reached `glide_seconds` after the voice leaves
// the key before it (a raised-cosine glide), held until the next glide starts.
struct LegatoNote {
    int key;
    double arrive;  // seconds: when the voice reaches this key
    double glide_seconds;
};

// The notes sung without a break, from the first one's arrival to `end`, with
// soft edges.
Line Legato(const std::vector<LegatoNote>& notes, double end, int rate);

struct VoiceStyle {
    double alternation = 0;  // successive periods differ by this fraction
    double jitter = 0;       // and each this much more at random
    double highest_hz = 4000;
    double lowest_hz = 0;    // harmonics under it left out too
    bool vowel = true;       // the formants of an open vowel, else a plain 1/h spectrum
    unsigned seed = 1;
};

// The voice along `line`; harmonics above the rate's Nyquist or `highest_hz`
// left out, and those under `lowest_hz`.
std::vector<float> Sing(const Line& line, int rate, VoiceStyle style);

// A spoken phrase at 16 kHz: syllables whose pitch never rests (rising,
// falling, dipping), parted by noise-like consonants.
std::vector<float> Speech(double seconds, unsigned seed);

// White noise of the given RMS, the same for the same seed.
std::vector<float> Noise(std::size_t count, double rms, unsigned seed);

// `samples` through sox's reverb as a hall (room scale 100 %, reverberance and
// damping 50 %) mixed as the editor's reverb mixes: the dry sound and `wet`
// times the hall; empty when sox fails.
std::vector<float> InAHall(const std::vector<float>& samples, int rate, double wet);

// RMS of samples [from, to).
double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to);

}  // namespace sung_takes
