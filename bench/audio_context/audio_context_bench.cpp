// Export speed of a three-minute song of eight tracks (four singing tracks with
// rendered fragments, four audio tracks) as a multiple of real time. Needs an output
// device: run it under scripts/with-jack.
#include "audio/ai/fragment.h"
#include "audio/context/audio_context.h"
#include "audio/context/message_dispatch.h"
#include "audio/engine_hooks.h"

#include <benchmark/benchmark.h>

#include "tone_files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kSongSeconds = 180.0;
constexpr double kFragmentSeconds = 10.0;

std::filesystem::path WorkFolder() { return quorvel::bench::WorkFolder("quorvel-export-bench"); }
using quorvel::bench::MakeTone;

std::vector<int> singingTracks;

// The engine with the song loaded, built once for every run.
audio::AudioContext* Engine() {
    static audio::AudioContext* context = [] {
        audio::AudioContext::SetPreferredDeviceType("JACK");
        audio::AudioContext* engine = audio::AudioContext::GetInstance();
        if (!engine->create() || !engine->start()) std::abort();
        const std::string accompaniment = (WorkFolder() / "accompaniment.wav").string();
        const std::string voice = (WorkFolder() / "voice.wav").string();
        MakeTone(accompaniment, kSongSeconds, 2, 220);
        MakeTone(voice, kFragmentSeconds, 1, 440);
        const std::vector<char> wave = quorvel::bench::ReadFile(voice);
        for (int t = 0; t < 4; ++t) {
            singingTracks.push_back(quorvel::bench::AddRepeatedSingingTrack(*engine, wave, kSongSeconds, kFragmentSeconds));
        }
        for (int t = 0; t < 4; ++t) {
            const int track = engine->addTrack(1);
            engine->addRawAudioPattern(track, 0, kSongSeconds, 0, kSongSeconds, accompaniment);
        }
        return engine;
    }();
    return context;
}

using Clock = std::chrono::steady_clock;

// One export of the whole song with the singing tracks' hall reverbs on or
// off, from the call to its end on the message thread; seconds, or a
// negative value when the engine refused it.
double TimedExport(audio::AudioContext* engine, const std::string& path, int bits, bool reverbs) {
    for (int track : singingTracks) {
        engine->SetPresetReverbSwitch(track, reverbs);
    }
    std::atomic<bool> ended{false};
    audio::ExportEndCallback = [&ended] { ended.store(true); };
    const Clock::time_point start = Clock::now();
    if (!engine->exportTracksSeparately({engine->getMasterNodeId()}, {path}, {}, 2, 44100, bits, 0.0,
                                        kSongSeconds)) {
        audio::ExportEndCallback = nullptr;
        return -1.0;
    }
    while (!ended.load()) {
        audio::DispatchEngineMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    audio::ExportEndCallback = nullptr;
    return seconds;
}

// Argument: 0 the reverbs off; 1 the singing tracks' hall reverbs on, 2 too
// but with the tracks rendered in turn on the writer's thread instead of side
// by side. With the reverbs on, every timed export is paired with the anchor,
// the same export with the reverbs off, and which of the two goes first
// alternates, so that the load of a shared machine falls on both alike.
// "x_realtime" is the timed exports' speed, "min_x_realtime" the slowest
// one's, "anchor_x_realtime" the anchor's and "ratio" the time of ours over
// the anchor's. Run with --benchmark_repetitions for the min, median and max
// of each.
void ExportMix(benchmark::State& state, const std::string& name, int bits) {
    audio::AudioContext* engine = Engine();
    const bool reverbs = state.range(0) != 0;
    engine->getExportWriter().setMaxHelpers(state.range(0) == 2 ? 0 : -1);
    const std::string path = (WorkFolder() / name).string();
    double oursTotal = 0, anchorTotal = 0, slowest = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double ours = 0, anchor = 0;
        if (reverbs && !oursFirst) {
            anchor = TimedExport(engine, path, bits, false);
        }
        ours = TimedExport(engine, path, bits, reverbs);
        if (reverbs && oursFirst) {
            anchor = TimedExport(engine, path, bits, false);
        }
        oursFirst = !oursFirst;
        if (ours < 0 || anchor < 0) {
            state.SkipWithError("export refused");
            break;
        }
        state.SetIterationTime(ours);
        oursTotal += ours;
        anchorTotal += anchor;
        slowest = std::max(slowest, ours);
    }
    const double exported = kSongSeconds * static_cast<double>(state.iterations());
    state.counters["x_realtime"] = oursTotal > 0 ? exported / oursTotal : 0.0;
    state.counters["min_x_realtime"] = slowest > 0 ? kSongSeconds / slowest : 0.0;
    if (reverbs) {
        state.counters["anchor_x_realtime"] = anchorTotal > 0 ? exported / anchorTotal : 0.0;
        state.counters["ratio"] = anchorTotal > 0 ? oursTotal / anchorTotal : 0.0;
    }
}

double Min(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

double Max(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

void BM_ExportMixWav(benchmark::State& state) { ExportMix(state, "mix.wav", 16); }
void BM_ExportMixMp3(benchmark::State& state) { ExportMix(state, "mix.mp3", 192000); }

// Three exports a run, timed by hand, with the min and max of the repetitions.
void ExportRuns(benchmark::internal::Benchmark* run) {
    run->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3)
        ->ComputeStatistics("min", Min)
        ->ComputeStatistics("max", Max);
}

BENCHMARK(BM_ExportMixWav)->Arg(0)->Arg(1)->Arg(2)->Apply(ExportRuns);
BENCHMARK(BM_ExportMixMp3)->Arg(0)->Arg(1)->Apply(ExportRuns);

}  // namespace
