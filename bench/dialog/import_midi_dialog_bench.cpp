// The MIDI track choice for a file of 128 tracks: the dialog built, its rows set
// and its first paint done. The file is parsed once beforehand, as the track view
// does before it opens the dialog; "rows_made" counts the row widgets the first
// paint needed. Target: under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "../support/offscreen_bench_main.h"
#include "models/works/user_work_center.h"
#include "smf_bytes.h"
#include "util/singleton.h"
#include "view/dialog/import_midi_dialog.h"
#include "view/dialog/item_import_midi.h"
#include "view/midi/midi_import.h"
#include "view/midi/simple_midi_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr int kTracks = 128;
constexpr int kNotesPerTrack = 50;
constexpr int kNoteTicks = 240;

QList<std::shared_ptr<SimpleMidiTrack>> RowsOfLargeFile() {
    QList<test::SmfTrack> tracks;
    for (int t = 0; t < kTracks; ++t) {
        test::SmfTrack track;
        const QByteArray name = "Track " + QByteArray::number(t + 1);
        track.Name(0, name.constData());
        for (int n = 0; n < kNotesPerTrack; ++n) {
            track.Note(n * kNoteTicks, (n + 1) * kNoteTicks, 48 + (n + t) % 36);
        }
        tracks.append(track.End());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tracks.mid"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(test::SmfFile(tracks));
    file.close();

    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    work->AddBeat(0, 4, 4);
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(-1, work);
    QList<std::shared_ptr<SimpleMidiTrack>> rows;
    const std::shared_ptr<MidiProject> project = ParseMidiFile(path, 0, 0, 0, false);
    if (project == nullptr) {
        return rows;
    }
    for (int i = 0; i < project->patterns.size(); ++i) {
        auto row = std::make_shared<SimpleMidiTrack>();
        row->name = i < project->track_names.size() ? project->track_names.at(i) : QStringLiteral("未命名");
        row->note_count = QString::number(project->patterns.at(i)->notes().size());
        rows.append(row);
    }
    return rows;
}

void BM_ImportMidiDialogFirstPaint(benchmark::State& state) {
    const QList<std::shared_ptr<SimpleMidiTrack>> rows = RowsOfLargeFile();
    if (rows.size() != kTracks) {
        state.SkipWithError("the file did not parse into 128 tracks");
        return;
    }
    QWidget parent;
    parent.resize(1280, 800);
    parent.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        auto* dialog = new ImportMidiDialog(ImportMidiDialog::kChooseKind, &parent);
        dialog->SetMidiTracks(rows);
        dialog->show();
        // The list lays its rows out and the window paints in the event loop.
        QCoreApplication::processEvents();
        dialog->repaint();
        state.PauseTiming();
        state.counters["rows_made"] = static_cast<double>(dialog->findChildren<ItemImportMidi*>().size());
        delete dialog;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = kTracks;
}
BENCHMARK(BM_ImportMidiDialogFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
