#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include "audio/context/audio_context.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel::bench {

// The main of a benchmark program that needs the audio engine: a data folder
// of its own, the application object (windows offscreen), the engine on JACK,
// the benchmarks, then the engine's release. Run the program under
// scripts/with-jack. `before_engine` runs once the application exists (a
// program that needs the settings provider starts it there), `after` once the
// benchmarks are done.
template <typename Application>
int RunWithEngine(int argc, char** argv, const std::function<void()>& before_engine = {},
                  const std::function<void()>& after = {}) {
    QTemporaryDir data_home;
    qputenv("XDG_DATA_HOME", data_home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (before_engine) {
        before_engine();
    }
    audio::AudioContext::SetPreferredDeviceType("JACK");
    if (!Singleton<AudioBridge>::Instance()->CreateAudioSdk()) {
        std::fprintf(stderr, "no audio engine: run under scripts/with-jack\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after) {
        after();
    }
    Singleton<AudioBridge>::Instance()->DestroyAudioSdk();
    return 0;
}

}  // namespace quorvel::bench
