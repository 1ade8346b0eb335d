// Painting the parameter canvases and the pitch overlay, and one pen move on a
// canvas with three panels open, at full-HD widths.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QUndoStack>

#include <cmath>

#include "../support/offscreen_app.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/menu_edit_obj.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/params/params_area.h"
#include "view/piano/params/pitch_line_editor.h"
#include "view/piano/params/right_widget.h"
#include "view/piano/params/toolbar/params_tool_bar.h"
#include "view/piano/piano_area.h"
#include "view/piano/piano_scene.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_widget.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

QApplication& App() { return bench::OffscreenApp(); }

// A piano editor 1920 px of roll wide over a 200-note pattern whose three
// curves are drawn over its whole length.
struct Editor {
    // The pattern is filled and its work made current before the view is built and shown. Panels
    // are added last, once the pattern has been switched in.
    explicit Editor(int panels) {
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->set_duration(200 * 480 + 4800);
        static int next_id = 9970;
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, work);
        track = std::make_shared<SingTrack>();
        track->set_color(QStringLiteral("#7C6CF2"));
        pattern = std::make_shared<SingPattern>(0, 200 * 480);
        for (int i = 0; i < 200; ++i) {
            // Pitches climb from 55 to 66 and start again every 12 notes, so note 13 has pitch 56.
            auto note = std::make_shared<Note>(i * 480, 480, 55 + i % 12);
            note->set_validate_state(Note::kValid);
            pattern->AddNote(note);
        }
        // The length comes from curve 0 alone, yet all three curves are written by the same index,
        // so curves 1 and 2 must be at least as long. Values swing within 57 to 63, 0.1 to 0.9 and
        // 0.2 to 1.8.
        for (int i = 0; i < pattern->CopyCurve(0).size(); ++i) {
            (*pattern->GetCurve(0))[i] = static_cast<float>(60 + 3 * std::sin(i / 200.0));
            (*pattern->GetCurve(1))[i] = static_cast<float>(0.5 + 0.4 * std::sin(i / 300.0));
            (*pattern->GetCurve(2))[i] = static_cast<float>(1 + 0.8 * std::sin(i / 250.0));
        }
        track->AddPattern(pattern);
        work->AddTrack(track);
        work->ResetParams();
        QObject::connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand, &stack,
                         &QUndoStack::push);
        Singleton<MenuEditObj>::Instance()->SetLastTool(kParamObject, kPenTool);
        area.resize(1920 + 83, 1080 + 60);
        area.InitView();
        area.InitData();
        area.show();
        QApplication::processEvents();
        area.SwitchPattern(track, pattern);
        for (int i = 0; i < panels; ++i) {
            area.controller()->AddParamsPanel();
        }
        // Lets pending show and layout events run here, so they don't fall into a benchmark's
        // timed loop.
        QApplication::processEvents();
    }
    // The index must be below the number of panels the Editor was built with. findChild searches
    // the panel's whole subtree and gives null if it holds no RightWidget.
    RightWidget* Canvas(int index) const {
        return area.params_area()->Panels().at(index)->findChild<RightWidget*>();
    }

    // Members are initialised in declaration order, and no widget may be constructed before the
    // application exists, so this has to stay ahead of area.
    QApplication& app = App();
    std::shared_ptr<Work> work;
    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> pattern;
    QUndoStack stack;
    PianoArea area;
};

void BM_CanvasPaint(benchmark::State& state) {
    Editor editor(1);
    RightWidget* canvas = editor.Canvas(0);
    // The height is the benchmark's argument, 150 or 600. It is fixed before the image is made,
    // because the image takes its size from the canvas.
    canvas->setFixedSize(1920, static_cast<int>(state.range(0)));
    QImage target(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        canvas->render(&painter);
        benchmark::DoNotOptimize(target.bits());
    }
}

void BM_PitchForeground(benchmark::State& state) {
    Editor editor(0);
    editor.area.controller()->SetPitchMode(true);
    PianoScene* scene = editor.area.controller()->scene();
    // Centres the exposed area on the y of 60 rows down. With 20 px rows that is 1200, so the area
    // runs from 660 to 1740.
    const QRectF exposed(2000, 60 * editor.area.controller()->y_axis()->UnitPixels() - 540, 1920, 1080);
    QImage target(exposed.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        // DrawForeground is handed a rectangle in scene coordinates, so the painter is shifted to
        // bring its top left corner to pixel (0, 0) of the image.
        painter.translate(-exposed.topLeft());
        scene->pitch_line_editor()->DrawForeground(&painter, exposed);
        benchmark::DoNotOptimize(target.bits());
    }
}

void BM_PenMoveThreePanels(benchmark::State& state) {
    Editor editor(3);
    RightWidget* canvas = editor.Canvas(0);
    // The button goes down once, before the timed loop, and stays down until the release after it,
    // so the whole run is a single stroke.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    int step = 0;
    for (auto _ : state) {
        ++step;
        // x runs from 100 to 1599 and y from 20 to 79 before wrapping. x changes at every step, so
        // no move repeats the position before it.
        QTest::mouseMove(canvas, QPoint(100 + step % 1500, 20 + step % 60));
        // The move asked every panel to repaint; this paints them.
        QApplication::processEvents();
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
}

BENCHMARK(BM_CanvasPaint)->Arg(150)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PitchForeground)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenMoveThreePanels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

// This main creates no QApplication. The application comes from App(), called when the first
// Editor is constructed.
BENCHMARK_MAIN();
