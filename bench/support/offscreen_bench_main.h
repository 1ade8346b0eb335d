#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

namespace quorvel::bench {

// The main of a widget benchmark program: the application object, windows
// offscreen, lives on main's stack, so it ends before the statics it relies
// on; then the benchmarks.
inline int RunOffscreen(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace quorvel::bench
