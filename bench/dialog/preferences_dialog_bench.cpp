// The preferences dialog in device mode, as the audio facade opens it after a
// device failure: built (settings read, the engine asked for its output devices,
// the open one and its MIDI inputs) and shown, to its first paint. Needs an output
// device: run it offscreen under scripts/with-jack.
#include <benchmark/benchmark.h>

#include "../support/engine_bench_main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>

#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/edit/audio/preferences_dialog_seam.h"

namespace {

using namespace quorvel;

void PreferencesInDeviceModeShown(benchmark::State& state) {
    for (auto _ : state) {
        QDialog* dialog = PreferencesDialogSeam::Get().create_dialog(PreferencesDialogSeam::kDevicesTab);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog)) {
            state.SkipWithError("the dialog never showed");
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete dialog;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(PreferencesInDeviceModeShown)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return quorvel::bench::RunWithEngine<QApplication>(
        argc, argv, [] { quorvel::Singleton<quorvel::ModelProvider>::Instance()->CreateLocalProvider(); },
        [] { quorvel::Singleton<quorvel::ModelProvider>::Instance()->SlRelease(); });
}
