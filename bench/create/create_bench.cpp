// Entering the editor with a new work: from the start page's hand-over to the
// window shown with the work opened. Needs an output device: run it offscreen
// under scripts/with-jack (QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include "../support/engine_bench_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include "audio/context/audio_context.h"
#include "models/provider/model_provider.h"
#include "models/service/create_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/create/create_main_window.h"
#include "view/edit/audio/audio_bridge.h"
#include "works/bean/work.h"

namespace {

using namespace quorvel;

void EnterEditorWithNewWork(benchmark::State& state) {
    for (auto _ : state) {
        bool opened = false;
        auto* window = new CreateMainWindow();
        // Connected before the request is emitted, so a work that opens during the emit is not
        // missed. The window is the context object: deleting it ends the connection, and that
        // happens before the captured flag goes out of scope.
        QObject::connect(Singleton<UserWorkCenter>::Instance(), &UserWorkCenter::SnOpenWorkSuccessByWorkCenter, window,
                         [&opened] { opened = true; });
        CreateMainContract::ViewInterface* view = window;
        view->InitView();
        view->InitData();
        emit Singleton<CreateModuleService>::Instance()->SnOpenProjectByCreateService(WorkOpenType::New, -1,
                                                                                       QString());
        // Opening may need the event loop, so events are run in slices of up to 5 ms until the
        // signal has set the flag.
        while (!opened) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Still timed: one more pass handles what opening the work left in the queue.
        QCoreApplication::processEvents();
        // Teardown is kept out of the time. The window goes first, then the work center's tasks
        // are awaited and their remaining events handled, so the next round does not pay for this
        // one.
        state.PauseTiming();
        delete window;
        Singleton<UserWorkCenter>::Instance()->WaitForTasks();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(EnterEditorWithNewWork)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return quorvel::bench::RunWithEngine<QApplication>(
        argc, argv, [] { quorvel::Singleton<quorvel::ModelProvider>::Instance()->CreateLocalProvider(); },
        [] { quorvel::Singleton<quorvel::ModelProvider>::Instance()->SlRelease(); });
}
