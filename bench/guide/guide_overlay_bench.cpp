// One repaint of the beginner guide's overlay over a 1920 x 1080 window: the
// full-window dimmed image composed again, the lit area cut out of it and the
// outline of the note phase drawn. Target: under 8 ms. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWidget>

#include "../support/offscreen_bench_main.h"
#include "models/service/create_module_service.h"
#include "util/singleton.h"
#include "view/guide/beginner_guide_widget.h"
#include "view/guide/guide_dialog.h"

namespace {

using namespace quorvel;

void BM_BeginnerOverlayRepaint(benchmark::State& state) {
    QWidget window;
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    auto* guide = new BeginnerGuideWidget(&window);
    guide->setGeometry(0, 0, 1920, 1080);
    QList<QRect> rects;
    for (int i = 0; i < 6; ++i) {
        rects << QRect(0, 0, 1920, 400);
    }
    guide->set_guide_rects(rects);
    guide->StartGuide();
    // On to the note phase, the heaviest paint: cut-out and outline.
    for (int step = 1; step <= 5; ++step) {
        emit qobject_cast<GuideDialog*>(guide->current_card())->NextGuide(step + 1);
    }
    emit Singleton<CreateModuleService>::Instance()->SnGuideNoteRect(QRect(600, 500, 60, 30));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        guide->repaint();
    }
    guide->close();
}
BENCHMARK(BM_BeginnerOverlayRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
