// Start-up to the first shown window: from spawning the editor to the start
// page's first show event, reported on its standard output. Headless, and on a
// real X display (an Xvfb of the benchmark's own with openbox) beside a bare Qt
// window started the same way, the floor every Qt program pays there.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <optional>

#include "road_display.h"
#include "road_process.h"

namespace {

// Without a display the editor runs offscreen.
QProcessEnvironment EditorEnvironment(const QString& root, const QString& display = QString()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    if (display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    env.insert(QStringLiteral("QUORVEL_STARTUP_PROBE"), QStringLiteral("exit"));
    return env;
}

// Set when a start failed, so the program's exit status says so too.
bool g_failed = false;

constexpr const char* kNoDevice = "the editor found no audio device: run the benchmark under scripts/with-jack";
constexpr const char* kEngineFailed = "quorvel: audio engine failed\n";

struct Start {
    double shown_ms = -1;  // from spawn to "first window shown"; negative when it never came
    const char* failure = nullptr;
};

// Ends a start that failed: the editor is killed, and the program's status says so.
Start Failed(QProcess& editor, const char* why) {
    editor.kill();
    editor.waitForFinished(5000);
    g_failed = true;
    Start start;
    start.failure = why;
    return start;
}

// One start of the editor, timed to its first window. The engine opens after the
// page's first paint; without an audio device the editor then shows its error box,
// which nobody closes offscreen: the start counts as failed at the engine's
// failure or after 30 s, and the editor is killed.
Start StartOnce(const QString& root, const QString& display = QString(),
                const QString& program = QStringLiteral(QUORVEL_BINARY)) {
    QProcess editor;
    editor.setProcessEnvironment(EditorEnvironment(root, display));
    QElapsedTimer timer;
    timer.start();
    editor.start(program, {});
    const QDeadlineTimer deadline(30000);
    QByteArray output;
    while (!output.contains("quorvel: first window shown\n")) {
        if (output.contains(kEngineFailed)) {
            return Failed(editor, kNoDevice);
        }
        if (deadline.hasExpired() || !editor.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return Failed(editor, "the editor did not show its window within 30 s");
        }
        output += editor.readAllStandardOutput();
    }
    Start start;
    start.shown_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // The probe quits once the engine is on too; a failed engine leaves its box up.
    while (editor.state() != QProcess::NotRunning && !output.contains(kEngineFailed) && !deadline.hasExpired()) {
        editor.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        output += editor.readAllStandardOutput();
    }
    if (output.contains(kEngineFailed)) {
        return Failed(editor, kNoDevice);
    }
    if (editor.state() != QProcess::NotRunning) {
        return Failed(editor, "the editor did not quit within 30 s");
    }
    return start;
}

QString MakeRoot(QTemporaryDir& dir) {
    QDir().mkpath(dir.path() + QStringLiteral("/run"));
    QFile::setPermissions(dir.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir.path();
}

// A data folder that has seen one start before (database, settings, association).
void BM_StartupToFirstWindow(benchmark::State& state) {
    QTemporaryDir dir;
    const QString root = MakeRoot(dir);
    if (const Start first = StartOnce(root); first.failure != nullptr) {
        state.SkipWithError(first.failure);
        return;
    }
    for (auto _ : state) {
        const Start start = StartOnce(root);
        if (start.failure != nullptr) {
            state.SkipWithError(start.failure);
            return;
        }
        state.SetIterationTime(start.shown_ms / 1000.0);
    }
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A fresh data folder: the table is created and the association written.
void BM_FirstEverStartupToFirstWindow(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        const Start start = StartOnce(MakeRoot(dir));
        if (start.failure != nullptr) {
            state.SkipWithError(start.failure);
            return;
        }
        state.SetIterationTime(start.shown_ms / 1000.0);
    }
}
BENCHMARK(BM_FirstEverStartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The X display of the benchmark below, started at its first need and stopped
// when the benchmarks are done.
std::optional<quorvel::road::RoadDisplay> g_display;

// The display's name; empty when it cannot start.
QString XDisplay() {
    static QString name;
    if (!g_display) {
        g_display.emplace();
        try {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("DISPLAY"));
            g_display->Start(environment, 20000);
            name = g_display->name();
        } catch (const quorvel::road::RoadFailure&) {
            name.clear();
        }
    }
    return name;
}

// On the X display: each iteration starts the editor and, in turns before or
// after it, the bare Qt window, so a shared machine's load falls on both alike.
// The time is the editor's; "bare_ms" is the anchor's and "ratio" the editor's
// over it. Run with --benchmark_repetitions for the median of many starts.
void BM_StartupToFirstWindowOnX(benchmark::State& state) {
    const QString display = XDisplay();
    if (display.isEmpty()) {
        state.SkipWithError("no X display: Xvfb and openbox are needed");
        return;
    }
    QTemporaryDir dir;
    const QString root = MakeRoot(dir);
    if (const Start first = StartOnce(root, display); first.failure != nullptr) {
        state.SkipWithError(first.failure);
        return;
    }
    double editor_total = 0.0;
    double bare_total = 0.0;
    bool editor_first = true;
    for (auto _ : state) {
        Start editor;
        Start bare;
        if (editor_first) {
            editor = StartOnce(root, display);
            bare = StartOnce(root, display, QStringLiteral(QUORVEL_BARE_WINDOW));
        } else {
            bare = StartOnce(root, display, QStringLiteral(QUORVEL_BARE_WINDOW));
            editor = StartOnce(root, display);
        }
        editor_first = !editor_first;
        if (editor.failure != nullptr || bare.failure != nullptr) {
            state.SkipWithError(editor.failure != nullptr ? editor.failure : bare.failure);
            return;
        }
        editor_total += editor.shown_ms;
        bare_total += bare.shown_ms;
        state.SetIterationTime(editor.shown_ms / 1000.0);
    }
    state.counters["bare_ms"] = benchmark::Counter(bare_total, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = bare_total > 0.0 ? editor_total / bare_total : 0.0;
}
BENCHMARK(BM_StartupToFirstWindowOnX)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_display.reset();
    return g_failed ? 1 : 0;
}
