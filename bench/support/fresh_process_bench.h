#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace quorvel::bench {

// A benchmark timed as the first thing a new process of this program does, for
// costs that earlier benchmarks would hide by warming the heap and the caches.
// The parent runs FreshProcessBenchmark::Measure; the child, started with
// `variable` set, registers `function` under `name` (RegisterIfChild, before
// the benchmarks run) and reports its one iteration in JSON.
struct FreshProcessBenchmark {
    const char* variable;
    const char* name;

    bool IsChild() const { return qEnvironmentVariableIsSet(variable); }

    void RegisterIfChild(void (*function)(benchmark::State&)) const {
        if (IsChild()) {
            benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Iterations(1);
        }
    }

    // One child per iteration; the iteration's time is the child's.
    void Measure(benchmark::State& bench) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(variable), QStringLiteral("1"));
        QTemporaryDir dir;
        const QString report = dir.filePath(QStringLiteral("fresh.json"));
        double cpu_ms = 0.0;
        // The counters a child reports beside its time, averaged over the children.
        const char* carried[] = {"anchor_ms", "ratio"};
        double carried_sums[2] = {0.0, 0.0};
        bool carried_seen[2] = {false, false};
        for (auto _ : bench) {
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--benchmark_filter=^%1/").arg(QString::fromLatin1(name)),
                         QStringLiteral("--benchmark_out=") + report, QStringLiteral("--benchmark_out_format=json")});
            if (!child.waitForFinished(120000) || child.exitCode() != 0) {
                bench.SkipWithError("the fresh process did not finish");
                return;
            }
            QFile file(report);
            file.open(QIODevice::ReadOnly);
            const QJsonArray runs =
                QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("benchmarks")).toArray();
            if (runs.isEmpty() || runs[0].toObject().contains(QStringLiteral("error_message"))) {
                bench.SkipWithError("the fresh process reported nothing");
                return;
            }
            // Reported in milliseconds (the unit registered above).
            const QJsonObject run = runs[0].toObject();
            bench.SetIterationTime(run.value(QStringLiteral("real_time")).toDouble() / 1000.0);
            cpu_ms += run.value(QStringLiteral("cpu_time")).toDouble();
            for (int i = 0; i < 2; ++i) {
                const QJsonValue value = run.value(QLatin1String(carried[i]));
                carried_seen[i] = carried_seen[i] || value.isDouble();
                carried_sums[i] += value.toDouble();
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (carried_seen[i]) {
                bench.counters[carried[i]] = benchmark::Counter(carried_sums[i], benchmark::Counter::kAvgIterations);
            }
        }
        // The child's CPU time, which a loaded machine inflates less than its wall time.
        bench.counters["child_cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
    }
};

}  // namespace quorvel::bench
