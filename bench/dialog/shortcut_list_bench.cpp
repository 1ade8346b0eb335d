// The shortcut list from construction to shown and laid out: the 38 items with
// their 32 row widgets, then the dialog's first paint. Target: under 30 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "../support/offscreen_bench_main.h"
#include "view/dialog/shortcut_key_show_dialog.h"

namespace quorvel::bench {
namespace {

void BM_ShortcutListBuiltAndShown(benchmark::State& state) {
    for (auto _ : state) {
        auto* dialog = new ShortcutKeyShowDialog();
        dialog->show();
        dialog->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        delete dialog;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShortcutListBuiltAndShown)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
