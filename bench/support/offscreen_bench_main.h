#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include <functional>

namespace quorvel::bench {

// The main of a benchmark program of widgets without the audio engine: a data
// folder of its own, the application object with windows offscreen, then the
// benchmarks, and what the program must close while the application stands.
inline int RunOffscreen(int argc, char** argv, const std::function<void()>& after = {}) {
    QTemporaryDir data_home;
    qputenv("XDG_DATA_HOME", data_home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after) {
        after();
    }
    return 0;
}

}  // namespace quorvel::bench
