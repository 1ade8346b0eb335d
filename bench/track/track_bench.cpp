// Costs of the track view before painting: one mouse move of a drag of 500
// selected patterns, and rebuilding the scene of 30 tracks of 20 patterns.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QTemporaryDir>

#include <memory>

#include "../support/offscreen_bench_main.h"
#include "track_bench_view.h"
#include "util/singleton.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/track/item/base_pattern_item.h"
#include "view/track/item/pattern_move_op.h"
#include "view/track/track_scene.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// A 4/4 work at 120 bpm of `tracks` singing tracks with `patterns` one-bar
// patterns each, a bar apart, made current.
std::shared_ptr<Work> MakeWork(int tracks, int patterns) {
    auto work = bench::NewCurrentWork();
    // Patterns start every 3840 ticks, so this leaves room beyond the last: with 20 it starts at
    // 72960 and ends at 74880, in a work of 80640 ticks.
    work->set_duration(patterns * 3840 + 3840);
    for (int t = 0; t < tracks; ++t) {
        auto track = std::make_shared<SingTrack>(QStringLiteral("#4E7985"), QStringLiteral("s"));
        for (int p = 0; p < patterns; ++p) {
            track->AddPattern(std::make_shared<SingPattern>(p * 3840, 1920));
        }
        work->AddTrack(track);
    }
    return work;
}

using bench::TrackView;

// Selects every pattern, presses on one of them through the scene, then times
// PatternMoveOp::DragTo directly, so the scene's own handling of mouse moves is not measured.
void DragOf500Selected(benchmark::State& bench) {
    // The returned pointer can be dropped, since NewCurrentWork has made the work the current one;
    // 25 x 20 gives the 500 patterns checked below.
    MakeWork(25, 20);
    TrackView view;
    view.state.SyncAllTrackToScene(false);
    for (const auto& [pattern, item] : view.state.pattern_items()) {
        item->setSelected(true);
    }
    BasePatternItem* dragged = view.state.pattern_items().begin()->second;
    const QPointF press = dragged->scenePos() + QPointF(50, 20);
    QGraphicsSceneMouseEvent down(QEvent::GraphicsSceneMousePress);
    down.setScenePos(press);
    down.setButton(Qt::LeftButton);
    down.setButtons(Qt::LeftButton);
    QCoreApplication::sendEvent(view.widget.track_scene(), &down);
    // sendEvent delivers the press before it returns. A press can reduce a selection to the item
    // under it, and the loop would then time a smaller drag.
    if (view.state.SelectedPatternItems().size() != 500) {
        bench.SkipWithError("the press lost the selection");
        return;
    }
    PatternMoveOp op(&view.state);
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setButtons(Qt::LeftButton);
    int step = 0;
    for (auto _ : bench) {
        ++step;
        // Offsets count from the press, so the drag stays within 48 to 384 px however many
        // iterations run. Step 7 gives (384, 76) and step 8 gives (48, 0): no move repeats the one
        // before.
        move.setScenePos(press + QPointF(48.0 * (1 + step % 8), 76.0 * (step % 2)));
        op.DragTo(&move, dragged);
    }
}
BENCHMARK(DragOf500Selected)->Unit(benchmark::kMillisecond);

// Rebuilds 600 patterns per iteration; the loop does not turn the event loop, so repaints stay out
// of the time.
void SyncAllTracks(benchmark::State& bench) {
    MakeWork(30, 20);
    TrackView view;
    for (auto _ : bench) {
        view.state.SyncAllTrackToScene(false);
    }
}
BENCHMARK(SyncAllTracks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

// BENCHMARK only registers the functions; their widgets need a Qt application object before they
// are built.
int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
