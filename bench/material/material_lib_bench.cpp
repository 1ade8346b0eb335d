// The material library with 500 materials, 50 of them downloaded (5 MB each):
// building both lists from the list reply, one search keystroke (the filter
// and the lists' relayout), and a press on a downloaded row (its download
// check). "cold_ms" is the first build, when no file's digest is known yet.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QThreadPool>

#include <memory>

#include "../support/offscreen_bench_main.h"
#include "models/network/material_data.h"
#include "models/provider/model_provider.h"
#include "util/singleton.h"
#include "view/singer/singer_search_widget.h"
#include "view/material/material_data_item.h"
#include "view/material/material_files.h"
#include "view/material/material_lib_widget.h"

namespace {

using quorvel::MaterialData;
using Materials = QList<std::shared_ptr<MaterialData>>;

// Sends one fixed catalogue to a MaterialLibWidget through ModelProvider's reply signal, as a
// network answer would arrive, and times what the panel does with it. Catalogue writes the
// downloaded files on its first call and hands the same list to all three benchmarks. NewPanel
// must come before the signal, which reaches only panels that already exist. Settle then lets
// background work finish, so that it does not spill into the next measurement.
constexpr int kMaterials = 500;
// Must divide kMaterials evenly: 500 / 50 = 10 makes blocks of ten with one downloaded material
// each. The picks are i = 0, 11, 20, 31 and so on, shifted by one in every other block, because
// multiples of ten alone are all even and so all "beat". That gives 25 of each type and, with two
// files per "flow", 75 files of 5 MiB.
constexpr int kDownloaded = 50;
constexpr int kFileBytes = 5 * 1024 * 1024;

// Half accompaniments, half rhythm patterns; every tenth one on disk.
const Materials& Catalogue() {
    // A function-local static, so the files are written and hashed once per program, by whichever
    // benchmark asks first.
    static const Materials materials = [] {
        Materials list;
        QByteArray content(kFileBytes, '\0');
        for (int i = 0; i < kMaterials; ++i) {
            auto m = std::make_shared<MaterialData>();
            const bool beat = i % 2 == 0;
            m->type = beat ? QStringLiteral("beat") : QStringLiteral("flow");
            m->title = QStringLiteral("素材 %1 Title").arg(i);
            m->style = QStringLiteral("Pop");
            m->author = QStringLiteral("Author %1").arg(i % 17);
            m->bpm = 60.0F + static_cast<float>(i % 140);
            m->beat_x = 3 + i % 3;
            m->duration = 30.0F + static_cast<float>(i % 200);
            m->bars = 4 + i % 12;
            m->segments = {i % 9, 8, 10};
            m->url = QStringLiteral("https://files.example/%1.%2").arg(i).arg(beat ? "mp3" : "mid");
            m->sample_url = QStringLiteral("https://files.example/%1.wav").arg(i);
            // Kept only by the materials without files; the downloaded ones get their real digest
            // below.
            m->md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
            m->sample_md5 = m->md5;
            // Every tenth, alternately an accompaniment and a pattern (two files).
            if (i % (kMaterials / kDownloaded) == (i / (kMaterials / kDownloaded)) % 2) {
                // Gives each downloaded material its own content and digest. The cast keeps only
                // the low byte, yet the 50 picked indices stay distinct, since none of them lie
                // 256 apart.
                content[0] = static_cast<char>(i);
                const QString md5 =
                    QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
                m->md5 = md5;
                m->sample_md5 = md5;
                // Asked for once the fields are filled in, as the paths are worked out from the
                // material. Both files of a "flow" get the same bytes, which is why one digest
                // serves for md5 and sample_md5.
                QStringList paths{quorvel::MaterialFiles::MainFilePath(*m)};
                if (!beat) {
                    paths.append(quorvel::MaterialFiles::AuditionFilePath(*m));
                }
                for (const QString& path : paths) {
                    // Closed by its destructor at the end of each pass, so the data is written out
                    // before anything reads it.
                    QFile file(path);
                    file.open(QIODevice::WriteOnly);
                    file.write(content);
                }
            }
            list.append(m);
        }
        return list;
    }();
    return materials;
}

std::unique_ptr<quorvel::MaterialLibWidget> NewPanel() {
    auto panel = std::make_unique<quorvel::MaterialLibWidget>();
    panel->InitView();
    panel->resize(502, 800);
    panel->show();
    // Handles the first layout and paint here, so they are not charged to the list build.
    QCoreApplication::processEvents();
    return panel;
}

void Settle() {
    // The wait comes first, so that results the pool's tasks post to this thread are delivered by
    // the event pass after it.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

void BM_BuildTheLists(benchmark::State& state) {
    const Materials& materials = Catalogue();
    // Negative means not yet taken; only the first pass sets it.
    double cold_ms = -1.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = NewPanel();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        emit quorvel::Singleton<quorvel::ModelProvider>::Instance()->SnRepMaterialDataSuccessByNet(materials);
        // Both clocks stop after this single event pass, so pool work still running then is not
        // counted.
        QCoreApplication::processEvents();
        if (cold_ms < 0) {
            cold_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
        state.PauseTiming();
        // Untimed, and done before the panel goes, so no task of this pass competes with the next
        // one.
        Settle();
        panel.reset();
        state.ResumeTiming();
    }
    state.counters["cold_ms"] = cold_ms;
}
// With a fixed count the function is not run again to find one; a rerun would find the digests
// known and spoil cold_ms. For the same reason this benchmark is registered ahead of the others.
BENCHMARK(BM_BuildTheLists)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchKeystroke(benchmark::State& state) {
    auto panel = NewPanel();
    emit quorvel::Singleton<quorvel::ModelProvider>::Instance()->SnRepMaterialDataSuccessByNet(Catalogue());
    Settle();
    QLineEdit* line = panel->search_widget()->LineEdit();
    // "4" is in 176 of the titles, "4 " only in the 50 whose number ends in 4. Each text differs
    // from the one before it, also on wrapping round, so every pass is a real change.
    const QString texts[] = {QStringLiteral("4"), QStringLiteral("4 "), QString()};
    int i = 0;
    for (auto _ : state) {
        line->setText(texts[i++ % 3]);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_PressOnADownloadedRow(benchmark::State& state) {
    auto panel = NewPanel();
    emit quorvel::Singleton<quorvel::ModelProvider>::Instance()->SnRepMaterialDataSuccessByNet(Catalogue());
    Settle();
    QListWidget* list = panel->accompaniment_list();
    quorvel::MaterialDataItem* row = nullptr;
    // Stops at the first downloaded row; the panel owns it and must outlive the loop below.
    for (int i = 0; i < list->count() && row == nullptr; ++i) {
        quorvel::MaterialDataItem* candidate = panel->RowOf(list->item(i));
        if (candidate != nullptr && quorvel::MaterialFiles::IsDownloaded(*candidate->material())) {
            row = candidate;
        }
    }
    if (row == nullptr) {
        state.SkipWithError("no downloaded row");
        return;
    }
    const QPointF at(200, 20);
    for (auto _ : state) {
        // sendEvent returns only after the row has handled the press, so the loop needs no event
        // pass. The release after it leaves the row unpressed for the next round.
        QMouseEvent press(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(row, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(row, &release);
    }
}
BENCHMARK(BM_PressOnADownloadedRow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
