// The job service's transcription on melodies of known notes: a plain harmonic
// tone, the same sung legato with vibrato, repeated keys parted by breaks and
// consonant-like dips, quiet takes and takes with a DC offset, an uneven voice
// in a hall and in noise, slow glides, speech, and phrases of the synthesis
// stand-in's singer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "phone_singer.h"
#include "singing_predictor.h"
#include "sung_takes.h"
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

// The melody sung by the synthesis stand-in's singer, as the editor asks for it,
// one syllable a note ("la" for all when `lyrics` is empty).
std::vector<float> StandinSinger(const std::vector<SungNote>& notes, const std::vector<const char*>& lyrics = {}) {
    std::vector<synthesis_test::SungNote> syllables;
    for (size_t i = 0; i < notes.size(); ++i) {
        const SungNote& note = notes[i];
        const quorvel::PhoneIds ids = quorvel::PinyinToPhoneIds(QString::fromLatin1(lyrics.empty() ? "la" : lyrics[i]));
        const int start = static_cast<int>(std::lround(note.start * 200));
        const double previous_end = i > 0 ? notes[i - 1].start + notes[i - 1].length : note.start;
        if (previous_end < note.start - 1e-9) {
            syllables.push_back({static_cast<int>(std::lround(previous_end * 200)), 0, {3}});  // a rest
        }
        syllables.push_back({start, note.key, {ids.begin(), ids.end()}});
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

// Every note of `melody` back from `samples`: its key exact, its start within
// one grid cell, on the grid, in order and not overlapping.
void ExpectNotes(const std::vector<float>& samples, const std::vector<SungNote>& melody) {
    ASSERT_FALSE(samples.empty());
    const quorvel::standin::Transcription heard = VoiceTranscriber::Transcribe(samples);
    const quorvel::standin::Transcription again = VoiceTranscriber::Transcribe(samples);
    EXPECT_EQ(quorvel::standin::StandardMidiFile(again.notes), quorvel::standin::StandardMidiFile(heard.notes));
    EXPECT_EQ(again.pitch_hz, heard.pitch_hz);
    std::string keys;
    for (const MidiNote& note : heard.notes) {
        keys += std::to_string(note.key) + "@" + std::to_string(note.start) + " ";
    }
    ASSERT_EQ(heard.notes.size(), melody.size()) << keys;
    ASSERT_EQ(heard.consonant_seconds.size(), melody.size());
    for (size_t i = 0; i < melody.size(); ++i) {
        const MidiNote& note = heard.notes[i];
        EXPECT_EQ(note.key, melody[i].key) << i << ": " << keys;
        EXPECT_NEAR(note.start, melody[i].start * VoiceTranscriber::kTicksPerSecond, VoiceTranscriber::kGridTicks)
            << i << ": " << keys;
        EXPECT_EQ(note.start % VoiceTranscriber::kGridTicks, 0);
        EXPECT_EQ(note.end % VoiceTranscriber::kGridTicks, 0);
        EXPECT_GT(note.end, note.start);
        if (i > 0) {
            EXPECT_GE(note.start, heard.notes[i - 1].end);
        }
    }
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
        ExpectNotes(c.samples, kMelody);
        const quorvel::standin::Transcription heard = VoiceTranscriber::Transcribe(c.samples);
        // One pitch value per 10 ms, the note's own in its middle.
        EXPECT_EQ(heard.pitch_hz.size(), c.samples.size() / VoiceTranscriber::kHop);
        for (const SungNote& note : kMelody) {
            const float hz = heard.pitch_hz[static_cast<size_t>((note.start + note.length / 2) * 100)];
            EXPECT_NEAR(1200 * std::log2(hz / KeyHz(note.key)), 0, 50) << note.key;
        }
    }
}

// Fourteen notes at 120 bpm: E4 three times and G4 twice in a row, a rest, an
// octave leap, A4 twice more.
const std::vector<SungNote> kRepeats = {
    {60, 0.50, 0.25}, {64, 0.75, 0.25}, {64, 1.00, 0.25}, {64, 1.25, 0.25}, {67, 1.50, 0.25},
    {67, 1.75, 0.25}, {60, 2.50, 0.25}, {72, 2.75, 0.50}, {71, 3.25, 0.25}, {69, 3.50, 0.25},
    {69, 3.75, 0.25}, {67, 4.00, 0.50}, {65, 4.50, 0.25}, {64, 4.75, 0.75}};

// How a take parts two notes in a row on one key, and how loud it is.
struct TakeStyle {
    double break_seconds = 0;  // silence before the second note
    double dip_db = 0;         // else a consonant-like dip of this depth (negative) just before it
    double peak_dbfs = -6;
    double vibrato_cents = 0;
    double tail_rise_db = 0;  // the last 30 % of every note this much louder, as a nasal tail
    double dip_seconds = 0.04;  // the dip's length: 10 ms down, at its depth, 10 ms up
    double dc = 0;              // an offset the recording chain added
};

// A voice-like tone of six harmonics: notes that follow each other without a
// rest are legato, a repeated key is parted as `style` says; the whole scaled
// to its peak.
std::vector<float> Take(const std::vector<SungNote>& notes, TakeStyle style) {
    const double end = notes.back().start + notes.back().length + 0.5;
    std::vector<float> samples(static_cast<size_t>(end * kRate), 0.0f);
    const double dip = std::pow(10.0, style.dip_db / 20);
    const double rise = std::pow(10.0, style.tail_rise_db / 20);
    double phase = 0;
    for (size_t n = 0; n < notes.size(); ++n) {
        const SungNote& note = notes[n];
        const bool from_previous = n > 0 && notes[n - 1].start + notes[n - 1].length >= note.start - 1e-9;
        const bool into_next = n + 1 < notes.size() && note.start + note.length >= notes[n + 1].start - 1e-9;
        const bool repeated = into_next && notes[n + 1].key == note.key;
        const bool broken = repeated && style.break_seconds > 0;
        const double length = note.length - (broken ? style.break_seconds : 0);
        const bool fade_in = !from_previous || (notes[n - 1].key == note.key && style.break_seconds > 0);
        const bool fade_out = !into_next || broken;
        for (size_t i = static_cast<size_t>(note.start * kRate); i < static_cast<size_t>((note.start + length) * kRate);
             ++i) {
            const double t = double(i) / kRate - note.start;
            phase += 2 * kPi * KeyHz(note.key + style.vibrato_cents / 100 * std::sin(2 * kPi * 5.5 * t)) / kRate;
            double gain = std::min({1.0, fade_in ? t / 0.005 : 1.0, fade_out ? (length - t) / 0.005 : 1.0});
            if (t > 0.7 * length) {
                gain *= std::min(rise, 1 + (rise - 1) * (t - 0.7 * length) / 0.01);
            }
            // The dip: down over 10 ms, at its depth, up over 10 ms into the next note.
            const double to_next = note.length - t;
            const double dip_from = style.dip_seconds - 0.01;
            if (repeated && style.break_seconds <= 0 && to_next < dip_from) {
                gain *= std::max(dip, 1 - (1 - dip) * (dip_from - to_next) / 0.01);
            }
            if (from_previous && notes[n - 1].key == note.key && style.break_seconds <= 0 && t < 0.01) {
                gain *= dip + (1 - dip) * t / 0.01;
            }
            double value = 0;
            for (int h = 1; h <= 6; ++h) {
                value += std::sin(h * phase) / h;
            }
            samples[i] = static_cast<float>(gain * value);
        }
    }
    float peak = 0;
    for (float x : samples) {
        peak = std::max(peak, std::abs(x));
    }
    const float scale = static_cast<float>(std::pow(10.0, style.peak_dbfs / 20)) / peak;
    for (float& x : samples) {
        x = x * scale + static_cast<float>(style.dc);
    }
    return samples;
}

TEST(VoiceTranscriber, RepeatedNotesComeBackApartAtAnyLevel) {
    const struct {
        const char* name;
        TakeStyle style;
    } cases[] = {
        {"-15 dB dips", {0, -15, -6}},
        {"-15 dB dips with vibrato", {0, -15, -6, 35}},
        {"-15 dB dips, nasal tails 5 dB up", {0, -15, -6, 0, 5}},
        {"-15 dB dips at -50 dBFS peak", {0, -15, -50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNotes(Take(kRepeats, c.style), kRepeats);
    }
}

// Every parting a singer makes between two notes on one key: a break of 10 to
// 120 ms, a dip of 40 to 150 ms down to -12 to -30 dB; loud and very quiet, with
// and without a DC offset.
TEST(VoiceTranscriber, RepeatedNotesComeBackApartAtEveryBreakAndDip) {
    std::vector<std::pair<std::string, TakeStyle>> partings;
    for (const double seconds : {0.01, 0.02, 0.04, 0.08, 0.12}) {
        partings.push_back({std::to_string(int(seconds * 1000)) + " ms break", {seconds, 0}});
    }
    for (const double seconds : {0.04, 0.06, 0.08, 0.15}) {
        for (const double db : {-12.0, -20.0, -30.0}) {
            TakeStyle style{0, db};
            style.dip_seconds = seconds;
            partings.push_back({std::to_string(int(seconds * 1000)) + " ms dip to " + std::to_string(int(db)) + " dB",
                                style});
        }
    }
    for (const auto& [name, parting] : partings) {
        for (const double peak : {-6.0, -50.0, -60.0}) {
            for (const double dc : {0.0, 0.2, -0.2}) {
                TakeStyle style = parting;
                style.peak_dbfs = peak;
                style.dc = dc;
                SCOPED_TRACE(name + " at " + std::to_string(int(peak)) + " dBFS, DC " + std::to_string(dc));
                ExpectNotes(Take(kRepeats, style), kRepeats);
            }
        }
    }
}

// Three pairs of sixteenths on one key, 20 ms apart, with the offset of a cheap
// recording chain.
TEST(VoiceTranscriber, SixteenthPairsComeBackApartWithADcOffset) {
    const std::vector<SungNote> pairs = {{62, 0.500, 0.125}, {62, 0.625, 0.125}, {65, 1.000, 0.125},
                                         {65, 1.125, 0.125}, {69, 1.500, 0.125}, {69, 1.625, 0.125}};
    for (const double dc : {0.0, 0.15}) {
        SCOPED_TRACE(dc);
        TakeStyle style{0.02, 0};
        style.dc = dc;
        ExpectNotes(Take(pairs, style), pairs);
    }
}
// A note louder towards its end, as a nasal tail is, stays one note.
TEST(VoiceTranscriber, ARiseInsideANoteIsNoNewNote) {
    const std::vector<SungNote> held = {{60, 0.5, 0.5}, {62, 1.5, 0.75}, {64, 2.5, 0.5}};
    for (const double rise : {5.0, 8.0}) {
        SCOPED_TRACE(rise);
        ExpectNotes(Take(held, {0, 0, -6, 0, rise}), held);
    }
}

// A scrap of voice before a note, in the note's grid cell, is no note of its own.
TEST(VoiceTranscriber, OfTwoRunsInOneGridCellTheLongerIsTheNote) {
    const std::vector<SungNote> scrap_and_note = {{55, 0.95, 0.07}, {60, 1.04, 0.40}};
    ExpectNotes(Take(scrap_and_note, {}), {scrap_and_note[1]});
}

// The phrase of the editor's own singer: voiced and unvoiced consonants, a
// glide into a long note, 天天 on one key.
TEST(VoiceTranscriber, TheStandinSingersPhraseComesBackNoteForNote) {
    const std::vector<SungNote> phrase = {
        {64, 0.50, 0.25}, {67, 0.75, 0.25}, {69, 1.00, 0.25}, {67, 1.25, 0.25}, {60, 1.50, 0.50},
        {62, 2.00, 0.50}, {64, 3.00, 0.25}, {64, 3.25, 0.25}, {67, 3.50, 0.25}, {69, 3.75, 0.25},
        {67, 4.00, 0.25}, {64, 4.25, 0.25}, {62, 4.50, 0.75}};
    const std::vector<const char*> lyrics = {"wo",   "men",  "yi", "qi",  "chang", "ge", "tian",
                                             "tian", "kuai", "le", "duo", "mei",   "hao"};
    ExpectNotes(StandinSinger(phrase, lyrics), phrase);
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

// A line of notes as a voice sings it: each key held, soft edges, a note that
// starts where the one before ends joined to it.
sung_takes::Line Sung(const std::vector<SungNote>& notes, int rate) {
    sung_takes::Line line;
    const size_t count = static_cast<size_t>((notes.back().start + notes.back().length + 0.5) * rate);
    line.key.assign(count, 0);
    line.gain.assign(count, 0);
    for (const SungNote& note : notes) {
        for (size_t i = static_cast<size_t>(note.start * rate); i < static_cast<size_t>((note.start + note.length) * rate);
             ++i) {
            const double t = double(i) / rate - note.start;
            line.key[i] = note.key;
            line.gain[i] = std::min({1.0, t / 0.01, (note.length - t) / 0.01});
        }
    }
    return line;
}

// Each note of `melody` is heard with its key near its start, and no note lies
// under the melody's lowest key.
void ExpectKeysOfTheMelody(const std::vector<float>& samples, const std::vector<SungNote>& melody) {
    ASSERT_FALSE(samples.empty());
    const quorvel::standin::Transcription heard = VoiceTranscriber::Transcribe(samples);
    std::string keys;
    int lowest = 127;
    for (const MidiNote& note : heard.notes) {
        keys += std::to_string(note.key) + "@" + std::to_string(note.start) + " ";
    }
    for (const SungNote& sung : melody) {
        lowest = std::min(lowest, sung.key);
        const bool found = std::any_of(heard.notes.begin(), heard.notes.end(), [&sung](const MidiNote& note) {
            return note.key == sung.key &&
                   std::abs(note.start - sung.start * VoiceTranscriber::kTicksPerSecond) <= VoiceTranscriber::kGridTicks;
        });
        EXPECT_TRUE(found) << sung.key << " at " << sung.start << ": " << keys;
    }
    for (const MidiNote& note : heard.notes) {
        EXPECT_GE(note.key, lowest) << keys;
    }
}

// A real voice's periods alternate a little and wander (its vowel's formants
// lift the second and third harmonics above the first); in a hall each note
// rings on under the next; noise 6 dB under the voice blurs every period.
TEST(VoiceTranscriber, AnUnevenVoiceKeepsItsOctaveInAHallAndInNoise) {
    for (const double alternation : {0.01, 0.02, 0.03}) {
        SCOPED_TRACE("alternation " + std::to_string(alternation));
        ExpectNotes(sung_takes::Sing(Sung(kMelody, kRate), kRate, {alternation, 0.01}), kMelody);
    }
    const std::vector<float> voice = sung_takes::Sing(Sung(kMelody, kRate), kRate, {0.02, 0.01});
    {
        SCOPED_TRACE("hall, 70 % wet");
        ExpectKeysOfTheMelody(sung_takes::InAHall(voice, kRate, 0.7), kMelody);
    }
    {
        SCOPED_TRACE("noise 6 dB under the voice");
        std::vector<float> noisy = voice;
        const double voice_rms = sung_takes::Rms(voice, kRate / 2, static_cast<size_t>(4.25 * kRate));
        const std::vector<float> noise = sung_takes::Noise(voice.size(), voice_rms / 2, 7);
        for (size_t i = 0; i < noisy.size(); ++i) {
            noisy[i] += noise[i];
        }
        ExpectKeysOfTheMelody(noisy, kMelody);
    }
}

// A legato line with slow glides of up to 14 semitones, up and down: each note
// starts where the voice reaches its key, and no glide makes a note.
TEST(VoiceTranscriber, NotesAfterASlowGlideStartWhereTheVoiceArrives) {
    const std::vector<sung_takes::LegatoNote> line = {{60, 0.50, 0},   {67, 1.50, 0.40}, {64, 2.50, 0.30},
                                                      {76, 3.50, 0.60}, {62, 4.75, 0.60}, {65, 5.75, 0.45},
                                                      {53, 6.75, 0.50}, {57, 7.50, 0.30}};
    std::vector<SungNote> expected;
    for (const auto& note : line) {
        expected.push_back({note.key, note.arrive, 0});
    }
    for (const double vibrato_alternation : {0.0, 0.02}) {
        SCOPED_TRACE(vibrato_alternation);
        ExpectNotes(sung_takes::Sing(sung_takes::Legato(line, 8.5, kRate), kRate, {vibrato_alternation, 0.005}),
                    expected);
    }
}

TEST(VoiceTranscriber, SpeechMakesNoNotes) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const quorvel::standin::Transcription heard = VoiceTranscriber::Transcribe(sung_takes::Speech(4.5, seed));
        std::string keys;
        for (const MidiNote& note : heard.notes) {
            keys += std::to_string(note.key) + "@" + std::to_string(note.start) + " ";
        }
        EXPECT_TRUE(heard.notes.empty()) << keys;
    }
}

}  // namespace
