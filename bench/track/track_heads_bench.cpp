// Costs of the header column: one engine poll's level reports reaching 30
// heads (with their repaint), and rebuilding the rows of 30 tracks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include "../support/fresh_process_bench.h"
#include "../support/offscreen_bench_main.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/track/track_singer_list.h"
#include "view/track/track_singer_widget.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr int kTracks = 30;
// How often every engine track reports its level.
constexpr double kReportsPerSecond = 94.0;

void MakeWork() {
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    work->AddBeat(0, 4, 4);
    for (int t = 0; t < kTracks; ++t) {
        auto track = std::make_shared<SingTrack>(QStringLiteral("#4E7985"), QStringLiteral("s"));
        track->set_audio_track_id(100 + t);
        work->AddTrack(track);
    }
    static int next_id = 9100;
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, work);
}

// Percent of a second of the GUI thread that kReportsPerSecond polls take.
void ReportGuiShare(benchmark::State& bench) {
    // Seconds per poll x polls per second x 100, as the inverse of a rate.
    bench.counters["gui_share_pct"] =
        benchmark::Counter(static_cast<double>(bench.iterations()) / (kReportsPerSecond * 100.0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// No frame is taller than a 1080-pixel screen: its column shows at most 14 of
// the 30 heads.
constexpr int kScreenHeight = 1080;
// Tall enough for every head, as no such screen is.
constexpr int kEveryHeadHeight = kTracks * 76 + 200;

// The header column as the frame shows it, by default with every head in view.
struct Column {
    explicit Column(bool with_rows = true, int height = kEveryHeadHeight)
        : widget(&state), column(&state), list(*column.list()) {
        column.resize(362, height);
        column.show();
        if (with_rows) {
            list.SyncTracks();
        }
        QCoreApplication::processEvents();
    }
    TrackState state;
    TrackWidget widget;
    TrackSingerWidget column;
    TrackSingerList& list;
};

// One engine poll: every track's level to every head, then the repaints. The
// counter is the share of one second of the GUI thread these polls take.
void LevelsOfThirtyTracks(benchmark::State& bench) {
    MakeWork();
    Column column;
    AudioControl* control = Singleton<AudioControl>::Instance();
    float level = 0.1f;
    for (auto _ : bench) {
        level = level > 0.9f ? 0.1f : level + 0.01f;
        for (int t = 0; t < kTracks; ++t) {
            emit control->RmsChanged(100 + t, level, level * 0.5f);
        }
        QCoreApplication::processEvents();
    }
    ReportGuiShare(bench);
}
BENCHMARK(LevelsOfThirtyTracks)->Unit(benchmark::kMicrosecond);

// The same reports without the repaint: what the heads' filtering by node id costs.
void LevelDispatchOnly(benchmark::State& bench) {
    MakeWork();
    Column column;
    AudioControl* control = Singleton<AudioControl>::Instance();
    for (auto _ : bench) {
        for (int t = 0; t < kTracks; ++t) {
            emit control->RmsChanged(100 + t, 0.5f, 0.25f);
        }
    }
    ReportGuiShare(bench);
}
BENCHMARK(LevelDispatchOnly)->Unit(benchmark::kMicrosecond);

void SyncTracksOfThirty(benchmark::State& bench) {
    MakeWork();
    Column column;
    // Another work's opening: the rows are refilled, then the event loop's
    // turn lays them out and paints them.
    for (auto _ : bench) {
        column.list.SyncTracks();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(SyncTracksOfThirty)->Unit(benchmark::kMillisecond);

// The first work a column shows: it has no rows yet, so every head in view is
// built. After the first fills, the anchor: refilling the rows of a column that
// has them (as SyncTracksOfThirty), timed in the same run.
void FirstFillAgainstRefill(benchmark::State& bench, int height) {
    MakeWork();
    double filling_ms = 0.0;
    for (auto _ : bench) {
        bench.PauseTiming();
        auto column = std::make_unique<Column>(false, height);
        bench.ResumeTiming();
        QElapsedTimer fill;
        fill.start();
        column->list.SyncTracks();
        QCoreApplication::processEvents();
        filling_ms += fill.nsecsElapsed() / 1e6;
        bench.PauseTiming();
        column.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench.ResumeTiming();
    }
    Column column(true, height);
    std::vector<double> refills;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        column.list.SyncTracks();
        QCoreApplication::processEvents();
        refills.push_back(timer.nsecsElapsed() / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::nth_element(refills.begin(), refills.begin() + refills.size() / 2, refills.end());
    const double anchor_ms = refills[refills.size() / 2];
    bench.counters["anchor_ms"] = anchor_ms;
    bench.counters["ratio"] = filling_ms / static_cast<double>(bench.iterations()) / anchor_ms;
}

void FirstFillOfFourteenHeadsShown(benchmark::State& bench) { FirstFillAgainstRefill(bench, kScreenHeight); }
BENCHMARK(FirstFillOfFourteenHeadsShown)->Unit(benchmark::kMillisecond);

// The same with all 30 heads in view at once.
void FirstFillOfThirtyHeadsShown(benchmark::State& bench) { FirstFillAgainstRefill(bench, kEveryHeadHeight); }
BENCHMARK(FirstFillOfThirtyHeadsShown)->Unit(benchmark::kMillisecond);

// The same first fill as the first thing a new process of this program does,
// with its style sheets, pictures and fonts not yet loaded.
constexpr bench::FreshProcessBenchmark kFreshFill{"QUORVEL_BENCH_FRESH_HEADS", "FirstFillOfFourteenHeadsInAFreshProcess"};

void FirstFillOfFourteenHeadsShownInAFreshProcess(benchmark::State& bench) { kFreshFill.Measure(bench); }
BENCHMARK(FirstFillOfFourteenHeadsShownInAFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr bench::FreshProcessBenchmark kFreshFillOfEveryHead{"QUORVEL_BENCH_FRESH_EVERY_HEAD",
                                                             "FirstFillOfThirtyHeadsInAFreshProcess"};

void FirstFillOfThirtyHeadsShownInAFreshProcess(benchmark::State& bench) {
    kFreshFillOfEveryHead.Measure(bench);
}
BENCHMARK(FirstFillOfThirtyHeadsShownInAFreshProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    quorvel::kFreshFill.RegisterIfChild(quorvel::FirstFillOfFourteenHeadsShown);
    quorvel::kFreshFillOfEveryHead.RegisterIfChild(quorvel::FirstFillOfThirtyHeadsShown);
    return quorvel::bench::RunOffscreen(argc, argv);
}
