// Frames of the track view with a large work, each beside the same frame over
// 30 empty tracks of the same length in the same run (counters anchor_ms and
// ratio): a repaint of the real view fully zoomed out with 300 singing patterns
// of 200 notes each (60,000 notes, 40 fragment states a pattern) at 1920 x 1080,
// goal <= 3x and < 6 ms; one Ctrl+wheel zoom notch until painted at the new
// scale, goal <= 2.5x;
// a wheel scroll of the whole track area (header column and view, 10 rows shown)
// until painted, goal <= 1.5x and under one 16.7 ms frame. Anchor and work are
// measured alike, the anchor first: a fresh fixture, two passes untimed (a
// notch each way, so that every place was shown once), then as many timed
// passes as the benchmark has iterations; the counters compare their medians.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsItem>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include "../support/frame_times.h"
#include "../support/offscreen_bench_main.h"
#include "largest_difference.h"
#include "track_bench_view.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/track_scale_y_axis.h"
#include "view/track/item/sing_pattern_item.h"
#include "view/track/track_area.h"
#include "view/track/track_scene.h"
#include "view/track/track_singer_list.h"
#include "view/track/track_singer_widget.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"

namespace quorvel {
namespace {

constexpr int kWarmUpPasses = 2;
constexpr int kRowsShown = 10;

using bench::TrackView;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count_;
        }
        return false;
    }

private:
    int count_ = 0;
};

// Runs the event loop until `port` has painted once more than `before`.
void ProcessUntilPainted(const PaintCounter& counter, int before) {
    for (int turn = 0; turn < 1000 && counter.count() == before; ++turn) {
        QCoreApplication::processEvents();
    }
}

// Lets the event loop finish what a frame left for later, untimed.
void Settle() {
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < 40) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// A pass of a benchmark on its fixture; `step` counts the fixture's passes
// from 0, so that anchor and work go through the same notches.
using Pass = std::function<void(void* fixture, int step)>;

// Times `pass` over empty tracks (the anchor), then over the full work as the
// benchmark's iterations, and reports both; `between` runs untimed after each
// pass, `after` sees the full work's fixture once the iterations are done.
void RunAgainstAnchor(benchmark::State& bench, const std::function<std::shared_ptr<void>(bool full)>& fixture,
                      const Pass& pass, const std::function<void(void* fixture)>& between = {},
                      const std::function<void(void* fixture)>& after = {}) {
    // One pass timed, then what follows it untimed; the fixture's first
    // passes only warm it up.
    const auto timed = [&](void* shown, int step) {
        const double ms = bench::MillisecondsOf([&] { pass(shown, step); });
        if (between) {
            between(shown);
        }
        return ms;
    };
    bench::FrameTimes anchor;
    {
        bench::ThirtyTracks::Make(false);
        const std::shared_ptr<void> empty = fixture(false);
        for (int step = 0; step < kWarmUpPasses + bench.max_iterations; ++step) {
            const double ms = timed(empty.get(), step);
            if (step >= kWarmUpPasses) {
                anchor.Add(ms);
            }
        }
    }
    bench::ThirtyTracks::Make(true);
    const std::shared_ptr<void> full = fixture(true);
    int step = 0;
    for (; step < kWarmUpPasses; ++step) {
        timed(full.get(), step);
    }
    bench::FrameTimes subject;
    for (auto _ : bench) {
        const double ms = timed(full.get(), step++);
        bench.SetIterationTime(ms / 1000.0);
        subject.Add(ms);
    }
    bench::ReportAgainstAnchor(bench, subject, anchor);
    if (after) {
        after(full.get());
    }
}

// The track view alone at full-HD size, shown and zoomed out so that the whole
// work shows.
struct ShownView {
    ShownView() : counter(view.widget.viewport()) {
        view.widget.show();
        view.state.SyncAllTrackToScene(false);
        view.widget.x_axis()->set_scale_factor(0.0);
        QCoreApplication::processEvents();
    }
    TrackView view;
    PaintCounter counter;
};

std::shared_ptr<void> MakeShownView(bool /*full*/) { return std::make_shared<ShownView>(); }

// A repaint of the whole viewport, as on an expose of the window.
void PaintThreeHundredPatternsThroughTheView(benchmark::State& bench) {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    RunAgainstAnchor(bench, MakeShownView, [&](void* fixture, int /*step*/) {
        QWidget* port = static_cast<ShownView*>(fixture)->view.widget.viewport();
        image.fill(Qt::black);
        QPainter painter(&image);
        port->render(&painter);
        benchmark::DoNotOptimize(image.constBits());
    });
}
BENCHMARK(PaintThreeHundredPatternsThroughTheView)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

// A wheel event at the viewport's centre, with or without Ctrl.
void SendWheel(QWidget* port, int angle, Qt::KeyboardModifiers modifiers) {
    const QPointF at = QRectF(port->rect()).center();
    QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(port, &wheel);
}

// The largest difference of one colour channel between the view as it shows
// now (its items' pictures) and the view painted directly, item by item.
int DifferenceFromDirectPainting(TrackWidget& widget) {
    QList<SingPatternItem*> items;
    for (QGraphicsItem* item : widget.track_scene()->items()) {
        if (auto* pattern = dynamic_cast<SingPatternItem*>(item)) {
            items.append(pattern);
        }
    }
    const QImage shown = widget.viewport()->grab().toImage();
    for (SingPatternItem* item : items) {
        item->set_layer_cached(false);
    }
    const QImage direct = widget.viewport()->grab().toImage();
    for (SingPatternItem* item : items) {
        item->set_layer_cached(true);
    }
    return test::LargestDifference(shown, direct);
}

// One notch in from fully zoomed out, the next back out, each until painted at
// the new scale: every picture shown is drawn anew first. The counter
// differs_from_direct, checked after the last notch, is the largest colour
// difference between that frame and direct painting (at most 2).
void CtrlWheelZoomNotchThroughTheView(benchmark::State& bench) {
    RunAgainstAnchor(
        bench, MakeShownView,
        [](void* fixture, int step) {
            auto* shown = static_cast<ShownView*>(fixture);
            const int before = shown->counter.count();
            SendWheel(shown->view.widget.viewport(), step % 2 == 0 ? 120 : -120, Qt::ControlModifier);
            ProcessUntilPainted(shown->counter, before);
        },
        [](void*) { Settle(); },
        [&](void* fixture) {
            bench.counters["differs_from_direct"] =
                DifferenceFromDirectPainting(static_cast<ShownView*>(fixture)->view.widget);
        });
}
BENCHMARK(CtrlWheelZoomNotchThroughTheView)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

// The editor's track area: header column and view, 1920 px wide and tall
// enough for ten rows below the lanes, fully zoomed out.
struct ShownArea {
    ShownArea() {
        area.InitView();
        area.resize(1920, 1080);
        area.show();
        QCoreApplication::processEvents();
        TrackWidget* view = area.track_widget();
        const int extra = view->viewport()->height() - kRowsShown * TrackWidget::kRowBase -
                          static_cast<int>(area.state()->y_axis()->offset_y());
        area.resize(1920, 1080 - extra);
        area.state()->SyncAllTrackToScene(false);
        area.singer_widget()->list()->SyncTracks();
        view->x_axis()->set_scale_factor(0.0);
        QCoreApplication::processEvents();
        counter = std::make_unique<PaintCounter>(view->viewport());
    }
    TrackArea area;
    std::unique_ptr<PaintCounter> counter;
};

// One notch down, the next back up, each until the view has painted.
void WheelScrollThroughTheTrackArea(benchmark::State& bench) {
    RunAgainstAnchor(
        bench, [](bool) { return std::static_pointer_cast<void>(std::make_shared<ShownArea>()); },
        [](void* fixture, int step) {
            auto* shown = static_cast<ShownArea*>(fixture);
            const int before = shown->counter->count();
            SendWheel(shown->area.track_widget()->viewport(), step % 2 == 0 ? -120 : 120, Qt::NoModifier);
            ProcessUntilPainted(*shown->counter, before);
            // The header column scrolled with it paints in the same turn.
            QCoreApplication::processEvents();
        });
}
BENCHMARK(WheelScrollThroughTheTrackArea)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
