// The piano roll's paint and group drag at the sizes a long song reaches.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QUndoStack>

#include <algorithm>

#include "../support/offscreen_bench_main.h"
#include "models/service/piano_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/piano_area.h"
#include "view/piano/piano_scene.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_widget.h"
#include "view/piano/sing_note_item.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

QApplication& App() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

std::shared_ptr<SingPattern> MakePattern(int real_pos, int count, int seed) {
    auto pattern = std::make_shared<SingPattern>(real_pos, count * 240 + 480);
    for (int i = 0; i < count; ++i) {
        auto note = std::make_shared<Note>(i * 240, 240, 48 + (i * 7 + seed) % 24);
        note->set_lyric(QStringLiteral("啦"));
        note->set_pronouncing(QStringLiteral("la"));
        note->set_validate_state(Note::kValid);
        pattern->AddNote(note);
    }
    return pattern;
}

// A 1920 x 1080 frame showing a pattern of `shown` notes (2,000 unless told),
// with 16,000 notes in eight other patterns on a second track underneath it.
struct Roll {
    explicit Roll(int shown = 2000) {
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->set_duration(std::max(shown, 2000) * 240 + 4800);
        static int next_id = 9950;
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, work);
        track = std::make_shared<SingTrack>();
        track->set_color(QStringLiteral("#7C6CF2"));
        pattern = MakePattern(0, shown, 0);
        track->AddPattern(pattern);
        work->AddTrack(track);
        auto other = std::make_shared<SingTrack>();
        other->set_color(QStringLiteral("#55BEF0"));
        for (int p = 0; p < 8; ++p) {
            other->AddPattern(MakePattern(p * 60000, 2000, p + 1));
        }
        work->AddTrack(other);
        QObject::connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand, &stack,
                         &QUndoStack::push);
        area.resize(1920, 1080);
        area.InitView();
        area.InitData();
        area.show();
        QApplication::processEvents();
        area.SwitchPattern(track, pattern);
    }
    PianoWidget* view() { return area.piano_widget(); }

    // The application comes before the first widget member.
    QApplication& app = App();
    std::shared_ptr<Work> work;
    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> pattern;
    QUndoStack stack;
    PianoArea area;
};

// A full repaint of the viewport, background cache dropped as on a scroll to
// new ground.
void PaintAt(benchmark::State& state, double x_factor, int shown = 2000) {
    Roll roll(shown);
    roll.view()->x_axis()->set_scale_factor(x_factor);
    roll.view()->ScrollTickToViewX(120000, 0);
    QWidget* port = roll.view()->viewport();
    QImage target(port->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        roll.view()->resetCachedContent();
        QPainter painter(&target);
        port->render(&painter);
        benchmark::DoNotOptimize(target.bits());
    }
    int by_scene = 0;
    for (const SingNoteItem* item : roll.area.controller()->items()) {
        by_scene += item->painted_by_scene() ? 1 : 0;
    }
    state.counters["painted_by_scene"] = by_scene;
}

void BM_PaintZoomedIn(benchmark::State& state) { PaintAt(state, 1.0); }
void BM_PaintFullyOut(benchmark::State& state) { PaintAt(state, 0.0001); }
// 16,000 notes in the shown pattern itself, each about a pixel wide.
void BM_PaintFullyOutSixteenThousandShown(benchmark::State& state) { PaintAt(state, 0.0001, 16000); }

void BM_GroupDragMoveThousandSelected(benchmark::State& state) {
    Roll roll;
    PianoState* controller = roll.area.controller();
    const QList<NoteEditTarget*> items = controller->SortedNoteItems();
    for (int i = 0; i < 1000; ++i) {
        items.at(i)->graphics_item()->setSelected(true);
    }
    auto* dragged = static_cast<SingNoteItem*>(items.at(0));
    QGraphicsScene* scene = controller->scene();
    const double row = controller->y_axis()->UnitPixels();
    const QPointF press(dragged->scenePos() + QPointF(5, row / 2));
    QGraphicsSceneMouseEvent down(QEvent::GraphicsSceneMousePress);
    down.setScenePos(press);
    down.setButton(Qt::LeftButton);
    down.setButtons(Qt::LeftButton);
    down.setButtonDownScenePos(Qt::LeftButton, press);
    down.setModifiers(Qt::ControlModifier);  // keeps the selection
    QApplication::sendEvent(scene, &down);
    int step = 0;
    for (auto _ : state) {
        ++step;
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setScenePos(press + QPointF((step % 40) * 12.0, -(step % 3) * row));
        move.setButtons(Qt::LeftButton);
        move.setButtonDownScenePos(Qt::LeftButton, press);
        QApplication::sendEvent(scene, &move);
    }
    state.counters["drag_mode"] = dragged->drag_mode();
}

BENCHMARK(BM_PaintZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFullyOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFullyOutSixteenThousandShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupDragMoveThousandSelected)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
