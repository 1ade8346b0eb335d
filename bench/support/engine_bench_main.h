#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdio>

#include "audio/context/audio_context.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel::bench {

// The main of a benchmark program that needs the audio engine: a data folder
// of its own, the application object (windows offscreen), the engine on JACK,
// the benchmarks, then the engine's release. Run the program under
// scripts/with-jack.
template <typename Application>
int RunWithEngine(int argc, char** argv) {
    QTemporaryDir data_home;
    qputenv("XDG_DATA_HOME", data_home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    audio::AudioContext::SetPreferredDeviceType("JACK");
    if (!Singleton<AudioBridge>::Instance()->CreateAudioSdk()) {
        std::fprintf(stderr, "no audio engine: run under scripts/with-jack\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Singleton<AudioBridge>::Instance()->DestroyAudioSdk();
    return 0;
}

}  // namespace quorvel::bench
