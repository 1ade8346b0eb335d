// Frame costs of the timeline bases: the background grid and the ruler of a
// 1920 × 1080 view over a ten-minute song with 20 time-signature changes, fully
// zoomed out and fully zoomed in, and the track bar's miniature of 30 tracks of
// 200 patterns each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

#include "../support/offscreen_bench_main.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/graphics/qv_graphics_scene.h"
#include "view/graphics/qv_graphics_widget.h"
#include "view/graphics/qv_track_hor_scroll_bar.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/time_scale_widget.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// Paints the widgets into in-memory images in the timed loops, with the song, zoom and scroll
// position set up once before them. TenMinuteSong builds the song and makes it the current work in
// UserWorkCenter, and each benchmark holds the returned pointer until it ends. The frame benchmark
// runs for both view kinds at both zoom ends; the track bar benchmark first fills the same song
// with tracks. The length is 600 seconds times 2 beats a second times 480 ticks a beat, 576,000
// ticks.
constexpr int kTenMinutesAt120Bpm = 10 * 60 * 2 * 480;

// Reports the view kind it was built with, so one class serves the piano roll and the track view.
class BenchView : public QvGraphicsWidget {
public:
    explicit BenchView(bool track_view) : track_view_(track_view) {}
    bool IsTrackView() const override { return track_view_; }
    bool ZoomYByWheel(double, QPointF) override { return false; }

private:
    bool track_view_;
};

class BenchScene : public QvGraphicsScene {
public:
    using QvGraphicsScene::QvGraphicsScene;
    double SceneHeight() const override { return 2000.0; }
};

std::shared_ptr<Work> TenMinuteSong() {
    static int next_id = 1;
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    const int signatures[][2] = {{4, 4}, {3, 4}, {6, 8}, {7, 8}, {5, 4}};
    // The pass for i = 0 sets the opening 4/4 and the other 20 are the changes, at 14, 28 and so
    // on up to 280. Neighbours in the five-entry table differ, also where it wraps from 5/4 to
    // 4/4, so each entry is a real change.
    for (int i = 0; i <= 20; ++i) {
        work->AddBeat(i * 14, signatures[i % 5][0], signatures[i % 5][1]);
    }
    work->set_piano_cells(32);
    work->set_duration(kTenMinutesAt120Bpm);
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, work);
    return work;
}

// One frame: the exposed viewport's background and the ruler, painted afresh.
void GridAndRulerFrame(benchmark::State& state, bool track_view, bool zoomed_in) {
    const std::shared_ptr<Work> work = TenMinuteSong();
    BenchView view(track_view);
    BenchScene scene(view.x_axis());
    view.setScene(&scene);
    view.resize(1920, 1080);
    view.show();
    QCoreApplication::processEvents();
    // The two values are extremes, not working factors; the "factor" counter reads back what the
    // axis holds after the call.
    view.x_axis()->set_scale_factor(zoomed_in ? 1e9 : 0.0);
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
    QImage background(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QImage ruler(view.time_scale()->size(), QImage::Format_ARGB32_Premultiplied);
    // Taken after zooming and scrolling, since both decide which part of the scene the viewport
    // shows.
    const QRectF exposed = view.mapToScene(view.viewport()->rect()).boundingRect();
    for (auto _ : state) {
        QPainter painter(&background);
        scene.render(&painter, QRectF(background.rect()), exposed);
        painter.end();
        view.time_scale()->render(&ruler);
        benchmark::DoNotOptimize(background.constBits());
    }
    state.counters["factor"] = view.x_axis()->scale_factor();
}
// The flags are track_view, then zoomed_in.
BENCHMARK_CAPTURE(GridAndRulerFrame, piano_roll_out, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GridAndRulerFrame, piano_roll_in, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GridAndRulerFrame, track_view_out, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GridAndRulerFrame, track_view_in, true, true)->Unit(benchmark::kMillisecond);

void TrackBarPaint(benchmark::State& state) {
    const std::shared_ptr<Work> work = TenMinuteSong();
    const QStringList colours = {"#FF6B6B", "#4ECDC4", "#FFD93D", "#6C5CE7", "#A8E6CF"};
    for (int t = 0; t < 30; ++t) {
        auto track = std::make_shared<AudioTrack>();
        track->set_color(colours[t % colours.size()]);
        for (int p = 0; p < 200; ++p) {
            // Starts lie 576,000 / 200 = 2,880 ticks apart, so the last one, 573,120, is still
            // inside the song.
            const int start = p * (kTenMinutesAt120Bpm / 200);
            track->AddPattern(std::make_shared<AudioPattern>(QStringLiteral("a.wav"), QStringLiteral("p"), start, 2000,
                                                             0, 2000));
        }
        work->AddTrack(track);
    }
    QvTrackHorScrollBar bar;
    bar.resize(1920, 30);
    // By Qt's scroll bar convention the whole length is range plus page step, 160,000, so the
    // handle spans 37.5% of it and begins at 25%.
    bar.setRange(0, 100000);
    bar.setPageStep(60000);
    bar.setValue(40000);
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        bar.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(TrackBarPaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
