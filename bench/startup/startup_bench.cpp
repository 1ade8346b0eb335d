// Start-up to the first shown window, headless: from spawning the editor to the
// start page's first show event, reported on its standard output.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

QProcessEnvironment EditorEnvironment(const QString& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVEL_STARTUP_PROBE"), QStringLiteral("exit"));
    return env;
}

// Set when a start failed, so the program's exit status says so too.
bool g_failed = false;

struct Start {
    double shown_ms = -1;  // from spawn to "first window shown"; negative when it never came
    const char* failure = nullptr;
};

// One start of the editor. Without an audio device the editor shows its error box,
// which nobody closes offscreen, and its probe keeps writing: the start ends at
// the engine's failure or after 30 s, and the editor is killed.
Start StartOnce(const QString& root) {
    QProcess editor;
    editor.setProcessEnvironment(EditorEnvironment(root));
    QElapsedTimer timer;
    timer.start();
    editor.start(QStringLiteral(QUORVEL_BINARY), {});
    const QDeadlineTimer deadline(30000);
    QByteArray output;
    Start start;
    while (!output.contains("quorvel: first window shown\n")) {
        if (output.contains("quorvel: audio engine failed\n")) {
            start.failure = "the editor found no audio device: run the benchmark under scripts/with-jack";
        } else if (deadline.hasExpired() || !editor.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            start.failure = "the editor did not show its window within 30 s";
        }
        if (start.failure != nullptr) {
            editor.kill();
            editor.waitForFinished(5000);
            g_failed = true;
            return start;
        }
        output += editor.readAllStandardOutput();
    }
    start.shown_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    editor.waitForFinished(10000);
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
