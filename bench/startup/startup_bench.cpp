// Start-up to the first shown window, headless: from spawning the editor to the
// start page's first show event, reported on its standard output.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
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

// Milliseconds from spawn to "first window shown", or a negative value.
double StartOnce(const QString& root) {
    QProcess editor;
    editor.setProcessEnvironment(EditorEnvironment(root));
    QElapsedTimer timer;
    timer.start();
    editor.start(QStringLiteral(QUORVEL_BINARY), {});
    QByteArray output;
    while (!output.contains("quorvel: first window shown\n")) {
        if (!editor.waitForReadyRead(10000)) {
            return -1;
        }
        output += editor.readAllStandardOutput();
    }
    const double shown_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    editor.waitForFinished(10000);
    return shown_ms;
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
    StartOnce(root);
    for (auto _ : state) {
        const double ms = StartOnce(root);
        if (ms < 0) {
            state.SkipWithError("editor did not show its window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A fresh data folder: the table is created and the association written.
void BM_FirstEverStartupToFirstWindow(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        const double ms = StartOnce(MakeRoot(dir));
        if (ms < 0) {
            state.SkipWithError("editor did not show its window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_FirstEverStartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
