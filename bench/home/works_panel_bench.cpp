// The start page's works panel with 1,000 recent works and 50 templates: showing
// the delivered work list (rows built and sorted), and one search keystroke that
// filters both lists. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

#include "models/provider/model_provider.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/qv_loading.h"
#include "view/common/qv_toast.h"
#include "view/common/quorvel_search.h"
#include "view/home/home_works_widget.h"
#include "view/home/template_work_widget.h"
#include "view/home/user_work_widget.h"

namespace {

using namespace quorvel;

// Feeds made-up works and templates to a HomeWorksWidget through the UserWorkCenter and
// ModelProvider singletons, never through the widget itself. A panel therefore has to exist before
// the data is delivered. The first benchmark makes a new panel for each pass and times only the
// delivery and the events it causes; the second keeps one filled panel and times changes of the
// search text.
QList<std::shared_ptr<UserWorkInfo>> RecentWorks(int count) {
    QList<std::shared_ptr<UserWorkInfo>> works;
    // Read once, so all times count back from the same moment: i = 1 is 7,919 s ago, i = 12 is
    // 95,028 s and i = 13 wraps to 2,947 s. As 7,919 shares no factor with 100,000, no two of the
    // 1,000 works get the same time.
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < count; ++i) {
        auto info = std::make_shared<UserWorkInfo>();
        info->id = i + 1;
        info->path = QStringLiteral("/works/song %1/song %1.qvp3").arg(i);
        info->duration = 60 + i;
        info->singers = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        // Not in order, so the sort has work to do.
        info->modify_time = now.addSecs(-((i * 7919) % 100000));
        works.append(info);
    }
    return works;
}

QList<std::shared_ptr<TemplateWorkInfo>> Templates(int count) {
    QList<std::shared_ptr<TemplateWorkInfo>> templates;
    for (int i = 0; i < count; ++i) {
        auto info = std::make_shared<TemplateWorkInfo>();
        info->path = QStringLiteral("/templates/demo %1/demo %1.qvp3").arg(i);
        info->singers = {QStringLiteral("A")};
        info->styles = {QStringLiteral("流行"), QStringLiteral("古风")};
        info->duration = 180;
        templates.append(info);
    }
    return templates;
}

struct Panel {
    Panel() {
        panel.InitView();
        panel.InitData();
        panel.show();
    }
    HomeWorksWidget panel;
};

void BM_ShowThousandRecentWorks(benchmark::State& state) {
    const auto works = RecentWorks(1000);
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<Panel>();
        state.ResumeTiming();
        // Called directly, as if a load had just finished; the events after it are timed too, so
        // queued layout and painting count.
        Singleton<UserWorkCenter>::Instance()->SlLoadUserWorkInfosSuccess(works);
        QCoreApplication::processEvents();
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
}
// The count is fixed because the untimed panel set-up is repeated with every pass.
BENCHMARK(BM_ShowThousandRecentWorks)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchKeystrokeFiltersBothLists(benchmark::State& state) {
    Panel panel;
    Singleton<UserWorkCenter>::Instance()->SlLoadUserWorkInfosSuccess(RecentWorks(1000));
    emit Singleton<ModelProvider>::Instance()->SnRepLoadTemplateWorksSuccessByResource(Templates(50));
    QLineEdit* edit = panel.panel.search_box()->LineEdit();
    // "song 99" occurs in 11 of the work paths (99 and 990 to 999) and in no template path, "qvp3"
    // in all of them. The text must differ on each pass, as QLineEdit signals no change for an
    // equal one.
    int i = 0;
    for (auto _ : state) {
        // Alternating texts: one hides most rows, the other shows them all again.
        edit->setText(i++ % 2 == 0 ? QStringLiteral("song 99") : QStringLiteral("qvp3"));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SearchKeystrokeFiltersBothLists)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Both variables must be set before the application and the provider start, or the real screen
    // and data folder would be used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("XDG_DATA_HOME", root.path().toUtf8());
    QApplication app(argc, argv);
    Singleton<ModelProvider>::Instance()->CreateLocalProvider();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // These run while app still exists, because widgets must not outlive the QApplication.
    Singleton<QvLoading>::Instance()->Finish();
    Singleton<QvToast>::Instance()->Release();
    Singleton<ModelProvider>::Instance()->SlRelease();
    return 0;
}
