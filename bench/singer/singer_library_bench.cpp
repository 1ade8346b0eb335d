// The singer library with 200 singers. Targets: building the panel's cards
// (SetSingerList, through InitData, until laid out) under 150 ms; one search
// keystroke, filter and repaint included, under 16 ms; one card's paint under 0.5 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTest>

#include "../support/offscreen_bench_main.h"
#include "models/singer/singer_handle.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "view/singer/item_singer_list_widget.h"
#include "view/singer/singer_list_widget.h"
#include "works/singer/ai_singer.h"
#include "works/singer/singer_registry.h"

namespace quorvel::bench {
namespace {

constexpr int kSingers = 200;

// Every singer with tags, a "New" ribbon and a real background picture, so a
// card paints everything it can.
void RegisterSingers() {
    // Every benchmark here calls this first, and the library may run one benchmark function
    // several times to settle its iteration count. Without the flag each of those calls would
    // append the 200 singers again.
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    QImage background(222, 64, QImage::Format_ARGB32);
    background.fill(QColor(80, 140, 200, 120));
    // The file's base name has to match the background id given to every singer below.
    background.save(QDir(DataPaths::HeadImgDir()).filePath(QStringLiteral("bench-bg.png")));
    const QStringList tags{"pop", "R&B", "rock", "folk", "jazz"};
    for (int i = 0; i < kSingers; ++i) {
        auto singer = std::make_shared<AISinger>();
        singer->set_id(QStringLiteral("bench-%1").arg(i));
        // The trailing letter cycles through the alphabet: singer 0 is "Singer 0 a", singer 27 is
        // "Singer 27 b". By name alone, "a" is found in 8 of the 200 (0, 26, 52 and so on to 182).
        singer->set_name(QStringLiteral("Singer %1 %2").arg(i).arg(QChar(u'a' + i % 26)));
        singer->set_gender(i % 2 == 0 ? AISinger::kFemale : AISinger::kMale);
        auto metadata = std::make_shared<SingerMetadata>();
        // Two tags each, the first in rotation: singer 7 gets "rock" (7 % 5 = 2) and "dance".
        metadata->SetTags({tags[i % tags.size()], QStringLiteral("dance")});
        auto status = std::make_shared<SingerMetaStatus>();
        status->set_label(QStringLiteral("New"));
        status->set_background_color(QStringLiteral("#E5484D"));
        status->set_color(QStringLiteral("#FFFFFF"));
        metadata->AddStatus(status);
        metadata->set_track_background_id(QStringLiteral("bench-bg"));
        singer->set_metadata(metadata);
        Singleton<SingerRegistry>::Instance()->AppendSinger(singer);
    }
    Singleton<SingerHandle>::Instance()->LoadSingerByUserJsonData(QJsonArray());
}

void BM_SetSingerList200(benchmark::State& state) {
    RegisterSingers();
    for (auto _ : state) {
        // Construction, InitView and the first show stay off the clock, so only filling a visible
        // panel is measured.
        state.PauseTiming();
        auto* panel = new SingerListWidget();
        panel->resize(SingerListWidget::kPanelWidth, 800);
        panel->InitView();
        panel->show();
        QApplication::processEvents();
        state.ResumeTiming();
        panel->InitData();
        // Still timed, so that events InitData leaves pending, such as layout and paint, count
        // too.
        QApplication::processEvents();
        state.PauseTiming();
        delete panel;
        QApplication::processEvents();
        // The clock must run again before the iteration ends, because the library stops it itself
        // after the last one.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetSingerList200)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke200(benchmark::State& state) {
    RegisterSingers();
    SingerListWidget panel;
    panel.resize(SingerListWidget::kPanelWidth, 800);
    panel.InitView();
    panel.InitData();
    panel.show();
    QApplication::processEvents();
    // Looked up by object name, which must stay in step with the panel's search field.
    auto* edit = panel.findChild<QLineEdit*>(QStringLiteral("search_singer_"));
    bool typed = false;
    for (auto _ : state) {
        // Typing "a" hides most cards; the backspace shows them all again.
        if (typed) {
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else {
            QTest::keyClick(edit, Qt::Key_A);
        }
        // The field alternates between empty and "a", so the mean covers narrowing and widening
        // the list equally.
        typed = !typed;
        // Paints at once instead of waiting for a scheduled update.
        panel.repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SearchKeystroke200)->Unit(benchmark::kMillisecond);

void BM_CardPaint(benchmark::State& state) {
    RegisterSingers();
    // The id exists only after RegisterSingers has run.
    ItemSingerListWidget card(Singleton<SingerRegistry>::Instance()->FindSinger(QStringLiteral("bench-0")));
    card.FillContent();
    // Allocated once, outside the loop, so the timing holds the rendering alone.
    QPixmap target(card.size());
    for (auto _ : state) {
        card.render(&target);
    }
}
BENCHMARK(BM_CardPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
