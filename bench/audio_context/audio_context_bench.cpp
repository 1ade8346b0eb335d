// Export speed of a three-minute song of eight tracks (four singing tracks with
// rendered fragments, four audio tracks) as a multiple of real time. Needs an output
// device: run it under scripts/with-jack.
#include "audio/ai/fragment.h"
#include "audio/context/audio_context.h"
#include "audio/context/message_dispatch.h"
#include "audio/engine_hooks.h"

#include <benchmark/benchmark.h>

#include "tone_files.h"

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

// Argument: 1 turns the singing tracks' hall reverb on, 2 too but with the
// tracks rendered in turn on the writer's thread instead of side by side.
void ExportMix(benchmark::State& state, const std::string& name, int bits) {
    audio::AudioContext* engine = Engine();
    for (int track : singingTracks) {
        engine->SetPresetReverbSwitch(track, state.range(0) != 0);
    }
    engine->getExportWriter().setMaxHelpers(state.range(0) == 2 ? 0 : -1);
    std::atomic<bool> ended{false};
    audio::ExportEndCallback = [&ended] { ended.store(true); };
    const std::string path = (WorkFolder() / name).string();
    double exported_seconds = 0;
    for (auto _ : state) {
        ended.store(false);
        if (!engine->exportTracksSeparately({engine->getMasterNodeId()}, {path}, {}, 2, 44100, bits, 0.0,
                                            kSongSeconds)) {
            state.SkipWithError("export refused");
            break;
        }
        while (!ended.load()) {
            audio::DispatchEngineMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        exported_seconds += kSongSeconds;
    }
    audio::ExportEndCallback = nullptr;
    state.counters["x_realtime"] = benchmark::Counter(exported_seconds, benchmark::Counter::kIsRate);
}

void BM_ExportMixWav(benchmark::State& state) { ExportMix(state, "mix.wav", 16); }
void BM_ExportMixMp3(benchmark::State& state) { ExportMix(state, "mix.mp3", 192000); }

BENCHMARK(BM_ExportMixWav)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExportMixMp3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
