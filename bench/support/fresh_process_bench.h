#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel::bench {

// A benchmark timed as the first thing a new process of this program does, for
// costs that earlier benchmarks would hide by warming the heap and the caches.
// The parent runs FreshProcessBenchmark::Measure; the child, started with
// `variable` set, registers `function` under `name` (RegisterIfChild, before
// the benchmarks run) and reports its one iteration in JSON; its own counters
// come back as the parent's, averaged over the children.
struct FreshProcessBenchmark {
    const char* variable;
    const char* name;

    // What every run of the JSON report holds; the rest are its counters.
    inline static const QStringList kRunFields = {
        QStringLiteral("family_index"), QStringLiteral("per_family_instance_index"), QStringLiteral("repetitions"),
        QStringLiteral("repetition_index"), QStringLiteral("threads"), QStringLiteral("iterations"),
        QStringLiteral("real_time"), QStringLiteral("cpu_time")};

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
        double real_ms = 0.0;
        QHash<QString, double> child_counters;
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
            real_ms += run.value(QStringLiteral("real_time")).toDouble();
            for (auto field = run.constBegin(); field != run.constEnd(); ++field) {
                if (field.value().isDouble() && !kRunFields.contains(field.key())) {
                    child_counters[field.key()] += field.value().toDouble();
                }
            }
        }
        for (auto counter = child_counters.constBegin(); counter != child_counters.constEnd(); ++counter) {
            bench.counters[counter.key().toStdString()] =
                benchmark::Counter(counter.value(), benchmark::Counter::kAvgIterations);
        }
        bench.counters["child_real_ms"] = benchmark::Counter(real_ms, benchmark::Counter::kAvgIterations);
        // The child's CPU time, which a loaded machine inflates less than its wall time.
        bench.counters["child_cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
    }
};

}  // namespace quorvel::bench
