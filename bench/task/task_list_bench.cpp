// Adding a job for a 300 s 16-bit stereo 48 kHz WAV (about 58 MB) to a list that
// already holds one: the file's digest is read for the duplicate check and for
// the row. "lateness_ms" is the longest gap between two ticks of a 5 ms GUI
// timer from the call until the row stands in the list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include "../support/gui_lateness.h"
#include "../support/offscreen_bench_main.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/dialog_seams.h"
#include "view/task/task_layout.h"
#include "view/task/task_model.h"

namespace {

using quorvel::TaskModel;

std::shared_ptr<TaskModel> Job(const QString& path) {
    return std::make_shared<TaskModel>("wav2midi", path, QString(), QString(), QString(), true, 300.0F, nullptr);
}

void BM_AddTaskOfA300SecondWav(benchmark::State& state) {
    QTemporaryDir dir;
    const QString big = dir.filePath("song.wav");
    const QString small = dir.filePath("take.wav");
    if (QProcess::execute("sox", {"-n", "-r", "48000", "-c", "2", "-b", "16", big, "synth", "300", "sine", "440"}) !=
            0 ||
        QProcess::execute("sox", {"-n", "-r", "8000", "-c", "1", small, "trim", "0", "6"}) != 0) {
        state.SkipWithError("sox could not make the files");
        return;
    }
    quorvel::DialogSeams::Get().toast = [](int, const QString&) {};
    double worst = 0.0;
    for (auto _ : state) {
        quorvel::TaskLayout list(nullptr);
        list.AddTask(Job(small));
        while (list.adding()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        bool started = false;
        worst = std::max(worst, quorvel::bench::LatenessWhile([&] {
            if (!started) {
                started = true;
                list.AddTask(Job(big));
            }
            return list.adding();
        }));
    }
    state.counters["lateness_ms"] = worst;
    quorvel::DialogSeams::Reset();
}
BENCHMARK(BM_AddTaskOfA300SecondWav)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
