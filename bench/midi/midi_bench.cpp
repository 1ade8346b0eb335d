// MIDI import of a 1 MB file (about 100,000 events in 16 tracks) should take
// under 0.5 s; export of 20,000 notes under 0.2 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "models/works/user_work_center.h"
#include "smf_bytes.h"
#include "util/pinyin/pinyin.h"
#include "util/singleton.h"
#include "view/midi/midi_export.h"
#include "view/midi/midi_import.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr int kImportTracks = 16;
constexpr int kNotesPerImportTrack = 2084;  // lyric, note-on and note-off each: 100,032 events
// Sixteenth notes: each track runs about four and a half minutes at 120 bpm. The
// patterns' curves (three floats a tick) are a good part of the import's cost.
constexpr int kImportNoteTicks = 120;
constexpr int kExportTracks = 4;
constexpr int kPatternsPerExportTrack = 5;
constexpr int kNotesPerExportPattern = 1000;
constexpr int kNoteTicks = 240;

// Builds the whole file in memory. The notes of a track lie back to back: note n runs from n * 120
// to (n + 1) * 120, with its lyric on the same tick as its note-on. The tempo is in microseconds
// per quarter note, so 500000 is 120 bpm.
QByteArray LargeFile() {
    QList<test::SmfTrack> tracks;
    for (int t = 0; t < kImportTracks; ++t) {
        test::SmfTrack track;
        track.Name(0, "声部").Tempo(0, 500000);
        for (int n = 0; n < kNotesPerImportTrack; ++n) {
            const int start = n * kImportNoteTicks;
            // Pitches stay within 48 to 83. As 7 and 36 share no factor, 36 notes in a row visit
            // each pitch once, and t shifts the sequence from track to track: n = 5, t = 1 gives
            // (35 + 1) % 36 = 0, so pitch 48 at tick 600.
            track.Lyric(start, "我们一起唱歌吧").Note(start, start + kImportNoteTicks, 48 + (n * 7 + t) % 36);
        }
        tracks.append(track.End());
    }
    return test::SmfFile(tracks);
}

void BM_ImportMidiFile(benchmark::State& state) {
    // Done ahead of the loop, so that loading the tables is not part of the timed import.
    LoadPronunciationTables();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.mid"));
    const QByteArray bytes = LargeFile();
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    for (auto _ : state) {
        auto project = ParseMidiFile(path, 0, 0, 0, false);
        // Each track must come back as one pattern; a file parsed only in part ends the run as an
        // error instead of reporting a time that looks fast.
        if (project == nullptr || project->patterns.size() != kImportTracks) {
            state.SkipWithError("the import failed");
            break;
        }
        benchmark::DoNotOptimize(project);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    // Three events a note; track names, tempos and track ends are not counted.
    state.counters["events"] = kImportTracks * kNotesPerImportTrack * 3.0;
}
BENCHMARK(BM_ImportMidiFile)->Unit(benchmark::kMillisecond);

void BM_ExportMidiFile(benchmark::State& state) {
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    const int pattern_ticks = kNotesPerExportPattern * kNoteTicks;
    for (int t = 0; t < kExportTracks; ++t) {
        auto track = std::make_shared<SingTrack>(QStringLiteral("#00ff00"), QString());
        for (int p = 0; p < kPatternsPerExportTrack; ++p) {
            // Patterns follow one another without a gap: each is 1000 * 240 = 240,000 ticks long,
            // so p = 2 starts at 480,000. Notes count from the start of their own pattern, which
            // is why n begins at 0 in each.
            auto pattern = std::make_shared<SingPattern>(QStringLiteral("段落"), p * pattern_ticks, pattern_ticks, 0,
                                                         pattern_ticks);
            for (int n = 0; n < kNotesPerExportPattern; ++n) {
                auto note = std::make_shared<Note>(n * kNoteTicks, kNoteTicks, 48 + n % 36);
                note->set_lyric(QStringLiteral("唱"));
                note->set_pronouncing(QStringLiteral("chang"));
                pattern->AddNote(note);
            }
            track->AddPattern(pattern);
        }
        work->AddTrack(track);
    }
    // The export call takes a path and a text but no work, so this one has to be the current work
    // before the loop starts.
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(-1, work);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.mid"));
    for (auto _ : state) {
        if (!ExportMidiFile(path, QStringLiteral("{\"AIGC\":{}}"))) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.counters["notes"] = kExportTracks * kPatternsPerExportTrack * kNotesPerExportPattern;
}
BENCHMARK(BM_ExportMidiFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

// Written out in place of BENCHMARK_MAIN so that a QCoreApplication exists while the benchmarks
// run.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
