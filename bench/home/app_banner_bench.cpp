// The news banner at the start page's size with three events whose pictures are
// on disk: one change to the next event, with its repaint. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include "models/provider/model_provider.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "view/common/qv_loading.h"
#include "view/common/qv_toast.h"
#include "view/home/app_banner_widget.h"

namespace {

using namespace quorvel;

QList<AppEventInfo> EventsWithPictures() {
    QList<AppEventInfo> events;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("banner-%1.png").arg(i);
        QImage picture(180, 290, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 100, 160, 200));
        picture.save(DataPaths::HeadImgDir() + QStringLiteral("/") + name, "PNG");
        AppEventInfo event;
        event.image = QStringLiteral("https://news.example/") + name;
        event.uri = QStringLiteral("https://news.example/");
        events.append(event);
    }
    return events;
}

void BM_BannerChangeWithRepaint(benchmark::State& state) {
    AppBannerWidget banner;
    banner.setFixedSize(180, 304);
    banner.initWidget();
    banner.initForm();
    banner.timer()->stop();
    banner.setAppEvents(EventsWithPictures());
    banner.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        banner.changedAds();
        banner.repaint();
    }
}
BENCHMARK(BM_BannerChangeWithRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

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
