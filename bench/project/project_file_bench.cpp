// Saving and loading a long project whose three curves are set on every tick:
// 8 singing tracks of 4 minutes at 120 bpm hold about 5.5 million curve values.
// The argument is the song length in minutes, to show the cost is linear.
// Beside it, the largest work the editor lets a user save (see extreme_work.h).
#include "extreme_work.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <cmath>

namespace {

constexpr int kTracks = 8;
constexpr int kTicksPerMinute = 120 * 480;

std::shared_ptr<quorvel::Work> DenseWork(int minutes) {
    auto work = std::make_shared<quorvel::Work>();
    work->AddTempo(0, 120.0f);
    work->AddBeat(0, 4, 4);
    work->AddTone(0, QStringLiteral("-"));
    const int ticks = minutes * kTicksPerMinute;
    work->set_duration(ticks);
    for (int t = 0; t < kTracks; ++t) {
        auto track = std::make_shared<quorvel::SingTrack>();
        auto pattern = std::make_shared<quorvel::SingPattern>(QStringLiteral("p"), 0, ticks - 1, 0, ticks - 1);
        for (int start = 0; start + 480 <= ticks; start += 480) {
            pattern->AddNote(std::make_shared<quorvel::Note>(start, 480, 60 + (start / 480) % 12));
        }
        for (int k = 0; k < ticks; ++k) {
            (*pattern->GetCurve(0))[k] = 60.0f + std::sin(k * 0.01f);
            (*pattern->GetCurve(1))[k] = 0.5f;
            (*pattern->GetCurve(2))[k] = 1.0f;
        }
        track->AddPattern(pattern);
        work->AddTrack(track);
    }
    return work;
}

void BM_SaveDenseProject(benchmark::State& state) {
    FLAGS_minloglevel = google::GLOG_WARNING;
    const auto work = DenseWork(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dense.qvp3"));
    for (auto _ : state) {
        if (!quorvel::ProjectFileManager::Save(work, path)) {
            state.SkipWithError("save failed");
        }
    }
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(path).size());
}

// Saves the work once and lets it go, then times loading it.
void LoadSaved(benchmark::State& state, std::shared_ptr<quorvel::Work> work) {
    FLAGS_minloglevel = google::GLOG_WARNING;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.qvp3"));
    quorvel::ProjectFileManager::Save(work, path);
    work.reset();
    for (auto _ : state) {
        quorvel::WorksParseError error;
        auto loaded = quorvel::ProjectFileManager::Load(path, &error);
        if (!loaded) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(path).size());
}

void BM_LoadDenseProject(benchmark::State& state) { LoadSaved(state, DenseWork(static_cast<int>(state.range(0)))); }

// What opening the largest saveable work costs: 90 tracks at 400 bpm, one
// pattern of the longest allowed length, every curve set on every tick.
void BM_LoadLargestWork(benchmark::State& state) {
    using quorvel::testing::ExtremeWork;
    LoadSaved(state, ExtremeWork::Make(ExtremeWork::Curves::kEveryTick));
}

}  // namespace

BENCHMARK(BM_LoadLargestWork)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveDenseProject)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadDenseProject)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
