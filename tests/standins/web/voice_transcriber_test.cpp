// The job service's transcription on melodies of known notes: a plain harmonic
// tone, the same sung legato with vibrato, and the synthesis stand-in's singer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "phone_singer.h"
#include "singing_predictor.h"
#include "synthesis_requests.h"
#include "util/pinyin/pinyin.h"
#include "voice_transcriber.h"

namespace {

using quorvel::standin::MidiNote;
using quorvel::standin::VoiceTranscriber;

constexpr int kRate = VoiceTranscriber::kSampleRate;
constexpr double kPi = 3.14159265358979;

struct SungNote {
    int key;
    double start;   // seconds
    double length;  // seconds
};

// Eight notes with a repeated key, a leap of an octave and lengths from an
// eighth to a dotted quarter at 120 bpm.
const std::vector<SungNote> kMelody = {{60, 0.50, 0.25}, {64, 0.75, 0.50}, {64, 1.30, 0.45}, {67, 1.75, 0.25},
                                       {72, 2.00, 0.75}, {69, 2.75, 0.50}, {65, 3.25, 0.25}, {62, 3.50, 0.75}};

double KeyHz(double key) { return 440.0 * std::pow(2.0, (key - 69) / 12); }

struct ToneStyle {
    double glide_seconds = 0;  // from the note before, when it sounds up to this one
    double vibrato_cents = 0;
};

// A voice-like tone of six harmonics, soft edges, the pitch gliding and wavering
// as `style` says.
std::vector<float> Tone(const std::vector<SungNote>& notes, ToneStyle style) {
    const double end = notes.back().start + notes.back().length + 0.5;
    std::vector<float> samples(static_cast<size_t>(end * kRate), 0.0f);
    double phase = 0;
    for (size_t n = 0; n < notes.size(); ++n) {
        const SungNote& note = notes[n];
        const bool joined = n > 0 && notes[n - 1].start + notes[n - 1].length >= note.start - 1e-9;
        const size_t from = static_cast<size_t>(note.start * kRate);
        const size_t to = static_cast<size_t>((note.start + note.length) * kRate);
        for (size_t i = from; i < to; ++i) {
            const double t = double(i) / kRate - note.start;
            double key = note.key + style.vibrato_cents / 100 * std::sin(2 * kPi * 5.5 * t);
            if (joined && t < style.glide_seconds) {
                key += (notes[n - 1].key - note.key) * (1 - t / style.glide_seconds);
            }
            phase += 2 * kPi * KeyHz(key) / kRate;
            const double edge = std::min({1.0, t / 0.01, (note.length - t) / 0.01});
            double value = 0;
            for (int h = 1; h <= 6; ++h) {
                value += std::sin(h * phase) / h;
            }
            samples[i] = static_cast<float>(0.3 * edge * value);
        }
    }
    return samples;
}

// The melody sung on "la" by the synthesis stand-in's singer, as the editor asks for it.
std::vector<float> StandinSinger(const std::vector<SungNote>& notes) {
    const quorvel::PhoneIds la = quorvel::PinyinToPhoneIds(QStringLiteral("la"));
    std::vector<synthesis_test::SungNote> syllables;
    for (const SungNote& note : notes) {
        syllables.push_back({static_cast<int>(std::lround(note.start * 200)), note.key, {la.begin(), la.end()}});
    }
    const int tail = static_cast<int>(std::lround((notes.back().start + notes.back().length) * 200));
    const QV::Singing::Fragment fragment = synthesis_test::MakeFragment(0, syllables, tail);
    QV::Singing::MetadataReply base;
    QV::Singing::MetadataReply addition;
    EXPECT_TRUE(quorvel::standin::SingingPredictor::PredictBase(synthesis_test::BaseRequest(fragment), &base));
    EXPECT_TRUE(quorvel::standin::SingingPredictor::PredictAddition(
        synthesis_test::AdditionRequest(fragment, base), &addition));
    const auto request = synthesis_test::WaveRequest(fragment, base, addition);
    return synthesis_test::DecodeWithFfmpeg(quorvel::standin::PhoneSinger(44100).Sing(request.singingparam()), kRate);
}

TEST(VoiceTranscriber, EightNotesComeBackAsTheirKeysOnTheGrid) {
    std::vector<SungNote> detached = kMelody;
    for (SungNote& note : detached) {
        note.length -= 0.06;
    }
    const struct {
        const char* name;
        std::vector<float> samples;
    } cases[] = {
        {"detached tone", Tone(detached, {})},
        {"legato tone with glides and vibrato", Tone(kMelody, {0.05, 35})},
        {"the stand-in's singer", StandinSinger(kMelody)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.samples.empty());
        const quorvel::standin::Transcription heard = VoiceTranscriber::Transcribe(c.samples);
        ASSERT_EQ(heard.notes.size(), kMelody.size());
        ASSERT_EQ(heard.consonant_seconds.size(), kMelody.size());
        for (size_t i = 0; i < kMelody.size(); ++i) {
            const MidiNote& note = heard.notes[i];
            EXPECT_EQ(note.key, kMelody[i].key) << i;
            EXPECT_NEAR(note.start, kMelody[i].start * VoiceTranscriber::kTicksPerSecond, VoiceTranscriber::kGridTicks)
                << i;
            EXPECT_EQ(note.start % VoiceTranscriber::kGridTicks, 0);
            EXPECT_EQ(note.end % VoiceTranscriber::kGridTicks, 0);
            EXPECT_GT(note.end, note.start);
            if (i > 0) {
                EXPECT_GE(note.start, heard.notes[i - 1].end);
            }
        }
        // One pitch value per 10 ms, the note's own in its middle.
        EXPECT_EQ(heard.pitch_hz.size(), c.samples.size() / VoiceTranscriber::kHop);
        for (const SungNote& note : kMelody) {
            const float hz = heard.pitch_hz[static_cast<size_t>((note.start + note.length / 2) * 100)];
            EXPECT_NEAR(1200 * std::log2(hz / KeyHz(note.key)), 0, 50) << note.key;
        }
    }
}

TEST(VoiceTranscriber, SilenceAndNoiseHoldNoNotes) {
    std::vector<float> noise(kRate * 2);
    unsigned state = 1;
    for (float& sample : noise) {
        state = state * 1664525u + 1013904223u;
        sample = 0.2f * (float(state >> 8) / float(1u << 24) - 0.5f);
    }
    for (const std::vector<float>& samples : {std::vector<float>(kRate * 2, 0.0f), noise}) {
        const quorvel::standin::Transcription heard = VoiceTranscriber::Transcribe(samples);
        EXPECT_TRUE(heard.notes.empty());
        EXPECT_EQ(heard.pitch_hz.size(), 200u);
    }
}

}  // namespace
