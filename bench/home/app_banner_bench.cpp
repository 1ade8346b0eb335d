// The news banner at the start page's size with three events whose pictures are
// on disk: one change to the next event, with its repaint. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include "models/account/user_account.h"
#include "util/singleton.h"
#include "view/home/app_banner_widget.h"

namespace {

using namespace quorvel;

QList<AppEventInfo> EventsWithPictures() {
    QList<AppEventInfo> events;
    for (int i = 0; i < 3; ++i) {
        AppEventInfo event;
        event.image = QStringLiteral("https://news.example/banner-%1.png").arg(i);
        QImage picture(180, 290, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 100, 160, 200));
        picture.save(UserAccount::LocalImagePath(event.image), "PNG");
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
