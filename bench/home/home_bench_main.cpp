// The start page's benchmarks run offscreen, in a data root of their own, with
// the settings provider up; the toast and loading windows are closed before the
// application goes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/common/qv_loading.h"
#include "view/common/qv_toast.h"

using namespace quorvel;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", root.path().toUtf8());
    QApplication app(argc, argv);
    Singleton<ModelProvider>::Instance()->CreateLocalProvider();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Singleton<QvLoading>::Instance()->Finish();
    Singleton<QvToast>::Instance()->Release();
    Singleton<ModelProvider>::Instance()->SlRelease();
    return 0;
}
