// The web stand-in's two jobs on a 3-minute take, in-process, on one core: voice
// to MIDI (VoiceTranscriber on 16 kHz mono) and separation (the voice's pitch,
// then VoiceSeparator on 44.1 kHz stereo). The target is 10 s each.
//
// Each has its anchor timed in the same iteration, alternating which goes
// first, so that the load of a shared machine falls on both alike: for the
// transcription, aubio's YIN alone over the take with the same window and hop;
// for the separation, a bare short-time spectrum and its inverse over both
// channels with the same window and hop. "anchor_s" is the anchor's time and
// "ratio" ours over it. Run with --benchmark_repetitions=5 for the median.
#include <benchmark/benchmark.h>

#include <aubio/aubio.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

#include "sung_takes.h"
#include "voice_separator.h"
#include "voice_transcriber.h"

namespace {

using Clock = std::chrono::steady_clock;
using quorvel::standin::VoiceSeparator;
using quorvel::standin::VoiceTranscriber;

constexpr double kSeconds = 180;
constexpr int kSongRate = 44100;

// Phrases of eight notes, half a second each with short glides, and a rest of a
// second after each: a melody over an octave, sung with an uneven voice.
sung_takes::Line Melody(int rate) {
    static const int kKeys[] = {60, 62, 64, 67, 69, 67, 64, 72, 71, 69, 65, 64, 62, 60, 67, 64};
    std::vector<sung_takes::LegatoNote> phrase;
    sung_takes::Line line;
    line.key.assign(size_t(kSeconds * rate), 0);
    line.gain.assign(line.key.size(), 0);
    int note = 0;
    for (double start = 0.5; start + 5 < kSeconds; start += 5) {
        phrase.clear();
        for (int i = 0; i < 8; ++i, ++note) {
            phrase.push_back({kKeys[note % 16], start + 0.5 * i, i == 0 ? 0.0 : 0.08});
        }
        const sung_takes::Line sung = sung_takes::Legato(phrase, start + 4, rate);
        for (size_t i = size_t(start * rate); i < sung.key.size(); ++i) {
            line.key[i] = sung.key[i];
            line.gain[i] = sung.gain[i];
        }
    }
    return line;
}

const std::vector<float>& Take() {
    static const std::vector<float> take =
        sung_takes::Sing(Melody(VoiceTranscriber::kSampleRate), VoiceTranscriber::kSampleRate, {0.02, 0.01});
    return take;
}

// The melody with its harmonics up to 8 kHz over a bass, the same on both channels.
const std::vector<float>& Song() {
    static const std::vector<float> song = [] {
        const std::vector<float> voice = sung_takes::Sing(Melody(kSongRate), kSongRate, {0.01, 0.005, 8000});
        sung_takes::Line bass;
        bass.key.assign(voice.size(), 0);
        bass.gain.assign(voice.size(), 1);
        for (size_t i = 0; i < voice.size(); ++i) {
            bass.key[i] = (i / (2 * kSongRate)) % 2 == 0 ? 41 : 38;
        }
        const std::vector<float> low = sung_takes::Sing(bass, kSongRate, {0, 0, 2000, 0, false});
        std::vector<float> stereo(voice.size() * 2);
        for (size_t i = 0; i < voice.size(); ++i) {
            stereo[2 * i] = stereo[2 * i + 1] = 0.3f * (voice[i] + 0.5f * low[i]);
        }
        return stereo;
    }();
    return song;
}

// The song's mono at the transcriber's rate: every 44.1 kHz sample near each
// 16 kHz one (the bench needs its length and rough content, not a fine resampling).
const std::vector<float>& SongMono() {
    static const std::vector<float> mono = [] {
        const std::vector<float>& song = Song();
        std::vector<float> samples(size_t(kSeconds * VoiceTranscriber::kSampleRate));
        for (size_t i = 0; i < samples.size(); ++i) {
            const size_t at = size_t(double(i) * kSongRate / VoiceTranscriber::kSampleRate);
            samples[i] = 0.5f * (song[2 * at] + song[2 * at + 1]);
        }
        return samples;
    }();
    return mono;
}

void YinAlone(const std::vector<float>& samples) {
    aubio_pitch_t* pitch = new_aubio_pitch("yinfast", 1024, VoiceTranscriber::kHop, VoiceTranscriber::kSampleRate);
    fvec_t* in = new_fvec(VoiceTranscriber::kHop);
    fvec_t* out = new_fvec(1);
    for (size_t at = 0; at + VoiceTranscriber::kHop <= samples.size(); at += VoiceTranscriber::kHop) {
        std::copy_n(samples.data() + at, VoiceTranscriber::kHop, in->data);
        aubio_pitch_do(pitch, in, out);
        benchmark::DoNotOptimize(out->data[0]);
    }
    del_fvec(out);
    del_fvec(in);
    del_aubio_pitch(pitch);
}

void SpectrumAndBack(const std::vector<float>& stereo) {
    constexpr int kLength = 4096;
    aubio_fft_t* fft = new_aubio_fft(kLength);
    fvec_t* in = new_fvec(kLength);
    fvec_t* spectrum = new_fvec(kLength);
    fvec_t* out = new_fvec(kLength);
    const size_t frames = stereo.size() / 2;
    for (int c = 0; c < 2; ++c) {
        for (size_t start = 0; start + kLength <= frames; start += kLength / 4) {
            for (int i = 0; i < kLength; ++i) {
                in->data[i] = stereo[2 * (start + size_t(i)) + size_t(c)];
            }
            aubio_fft_do_complex(fft, in, spectrum);
            aubio_fft_rdo_complex(fft, spectrum, out);
            benchmark::DoNotOptimize(out->data[0]);
        }
    }
    del_fvec(out);
    del_fvec(spectrum);
    del_fvec(in);
    del_aubio_fft(fft);
}

double Timed(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times `ours` against `anchor` in every iteration, alternating their order.
void AgainstAnchor(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& anchor) {
    double ours_total = 0;
    double anchor_total = 0;
    bool ours_first = true;
    for (auto _ : state) {
        double mine = 0;
        if (ours_first) {
            mine = Timed(ours);
            anchor_total += Timed(anchor);
        } else {
            anchor_total += Timed(anchor);
            mine = Timed(ours);
        }
        ours_first = !ours_first;
        ours_total += mine;
        state.SetIterationTime(mine);
    }
    state.counters["anchor_s"] = benchmark::Counter(anchor_total, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = anchor_total > 0 ? ours_total / anchor_total : 0.0;
}

void BM_TranscribeThreeMinuteTake(benchmark::State& state) {
    const std::vector<float>& take = Take();
    AgainstAnchor(
        state, [&take] { benchmark::DoNotOptimize(VoiceTranscriber::Transcribe(take).notes.size()); },
        [&take] { YinAlone(take); });
    state.SetLabel("3 min at 16 kHz mono");
}
BENCHMARK(BM_TranscribeThreeMinuteTake)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

void BM_SeparateThreeMinuteSong(benchmark::State& state) {
    const std::vector<float>& song = Song();
    const std::vector<float>& mono = SongMono();
    AgainstAnchor(
        state,
        [&song, &mono] {
            const auto split = VoiceSeparator::Separate(song, 2, kSongRate, VoiceTranscriber::Pitch(mono));
            benchmark::DoNotOptimize(split.vocals.data());
        },
        [&song] { SpectrumAndBack(song); });
    state.SetLabel("3 min at 44.1 kHz stereo, pitch included");
}
BENCHMARK(BM_SeparateThreeMinuteSong)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
