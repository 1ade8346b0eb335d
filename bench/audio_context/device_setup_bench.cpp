// Setting up the JACK output as the engine does at start-up (JACK chosen, the
// default device opened, the output names listed), with JUCE's own device
// manager and with the engine's caching one; each throw-away JACK client the
// scans open costs about a tenth of a second. Run it under scripts/with-jack.
#include <benchmark/benchmark.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include "audio/context/cached_scan_device_manager.h"

namespace {

template <typename Manager>
void SetUpJack(benchmark::State& state) {
    juce::ScopedJuceInitialiser_GUI juce_init;
    for (auto _ : state) {
        Manager manager;
        manager.setCurrentAudioDeviceType("JACK", true);
        if (!manager.initialise(0, 2, nullptr, true).isEmpty() || manager.getCurrentAudioDevice() == nullptr) {
            state.SkipWithError("no JACK output: run under scripts/with-jack");
            return;
        }
        juce::AudioIODeviceType* type = manager.getCurrentDeviceTypeObject();
        type->scanForDevices();
        benchmark::DoNotOptimize(type->getDeviceNames(false));
        state.PauseTiming();
        manager.closeAudioDevice();
        state.ResumeTiming();
    }
}

void JuceDeviceManager(benchmark::State& state) { SetUpJack<juce::AudioDeviceManager>(state); }
void CachedScanDeviceManager(benchmark::State& state) { SetUpJack<audio::CachedScanDeviceManager>(state); }
BENCHMARK(JuceDeviceManager)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(CachedScanDeviceManager)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
