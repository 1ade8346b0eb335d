// The track view's imports and painting on the engine (run under
// scripts/with-jack). Targets: painting 30 tracks of 300 singing patterns
// (60,000 notes, 40 fragment states each) into a 1920 x 1080 image under 8 ms
// (through the real view: track_view_bench);
// rebuilding the waveform image of a 10-minute stereo file, 1920 px wide at up to
// 100 samples a pixel, under 4 ms; a MIDI file of 16 tracks x 5,000 notes parsed
// and turned into its commands under 300 ms, also as the first import of a fresh
// process (the others run on the heap and caches earlier benchmarks warmed); the
// length probe of a 10-minute MP3 under 50 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>

#include <memory>

#include "../support/engine_bench_main.h"
#include "../support/fresh_process_bench.h"
#include "track_bench_view.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "smf_bytes.h"
#include "util/pinyin/pinyin.h"
#include "util/singleton.h"
#include "view/common/dialog_seams.h"
#include "audio/audio/cached_audio.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/engine_waveform.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/midi/midi_import.h"
#include "view/track/item/audio_waveform_image.h"
#include "view/track/track_scene.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "view/undo/undo_presenter.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr int kNoteTicks = 120;

using bench::NewCurrentWork;
using bench::TrackView;

class NullUndoView : public UndoContract::ViewInterface {
public:
    void InitView() override {}
    void InitData() override {}
};

void PaintThreeHundredPatterns(benchmark::State& bench) {
    using bench::ThirtyTracks;
    ThirtyTracks::Make(true);
    const int pattern_ticks = ThirtyTracks::kPatternTicks;
    TrackView view;
    view.state.SyncAllTrackToScene(false);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QRectF source(0, 0, ThirtyTracks::kPatternsPerTrack * pattern_ticks * view.state.x_axis()->UnitPixels(),
                        ThirtyTracks::kTracks * 76.0);
    for (auto _ : bench) {
        image.fill(Qt::black);
        QPainter painter(&image);
        view.widget.track_scene()->render(&painter, QRectF(image.rect()), source, Qt::IgnoreAspectRatio);
    }
    bench.counters["items"] = static_cast<double>(view.state.pattern_items().size());
}
BENCHMARK(PaintThreeHundredPatterns)->Unit(benchmark::kMillisecond);

// The waveform as the editor holds it: the engine's decoded copy on disk, with
// its peaks in memory.
void RebuildWaveformOfTenMinutesStereo(benchmark::State& bench) {
    const int spp = static_cast<int>(bench.range(0));
    const int samples = 600 * 44100;
    auto decoded = audio::CachedAudio::Build(samples, [](int channel, int from, int count, float* out) {
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(from + i);
            const auto value = static_cast<float>(((at * 2654435761u) % 2001) / 1000.0 - 1.0);
            out[i] = channel == 0 ? value : -value;
        }
    });
    const EngineWaveform waveform(decoded, 2);
    // The content is wide enough for `spp` samples a pixel; the view shows 1920 px of it.
    const int content = samples / spp;
    int left = 0;
    for (auto _ : bench) {
        left = (left + 1920) % (content - 1920);
        QImage image = DrawWaveformImage(waveform, WaveformSpan{0, content, left, left + 1920}, 68);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(RebuildWaveformOfTenMinutesStereo)->Arg(4000)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);

// 16 tracks of 5,000 sixteenth notes, written into a temporary folder.
QString WriteLargeMidi(const QTemporaryDir& dir) {
    QList<test::SmfTrack> tracks;
    for (int t = 0; t < 16; ++t) {
        test::SmfTrack track;
        track.Name(0, "声部");
        for (int n = 0; n < 5000; ++n) {
            const int start = n * kNoteTicks;
            track.Note(start, start + kNoteTicks, 48 + (n * 7 + t) % 36);
        }
        tracks.append(track.End());
    }
    const QString path = dir.filePath(QStringLiteral("large.mid"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(test::SmfFile(tracks));
    return path;
}

// The reading alone, for the share the commands and the engine add.
void ParseMidiOf16Tracks(benchmark::State& bench) {
    LoadPronunciationTables();
    QTemporaryDir dir;
    const QString path = WriteLargeMidi(dir);
    NewCurrentWork();
    for (auto _ : bench) {
        benchmark::DoNotOptimize(ParseMidiFile(path, 0, 0, 0, false));
    }
}
BENCHMARK(ParseMidiOf16Tracks)->Unit(benchmark::kMillisecond)->Iterations(5);

// One import as the first thing of a fresh process.
constexpr bench::FreshProcessBenchmark kFreshImport{"QUORVEL_BENCH_FRESH_IMPORT", "FirstImportOfAFreshProcess"};

void ImportMidiOf16Tracks(benchmark::State& bench) {
    LoadPronunciationTables();
    QTemporaryDir dir;
    const QString path = WriteLargeMidi(dir);
    DialogSeams::Get().open_import_midi = [](QWidget*, int, const QList<std::shared_ptr<SimpleMidiTrack>>&,
                                            DialogSeams::MidiImportConfirmed confirmed) {
        confirmed(false, true, true, 1);
    };
    NullUndoView undo_view;
    UndoPresenter undo(&undo_view);
    undo.InitSn();
    for (auto _ : bench) {
        bench.PauseTiming();
        auto work = NewCurrentWork();
        TrackView view;
        bench.ResumeTiming();
        view.state.HandleMidiImport(path);
        bench.PauseTiming();
        if (work->track_count() != 16) {
            bench.SkipWithError("the import made no tracks");
        }
        undo.stack()->clear();
        bench.ResumeTiming();
    }
    DialogSeams::Reset();
}
BENCHMARK(ImportMidiOf16Tracks)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same import as the first thing a new process of this program does, timed
// there (only the import, as above).
void ImportMidiOf16TracksInAFreshProcess(benchmark::State& bench) { kFreshImport.Measure(bench); }
BENCHMARK(ImportMidiOf16TracksInAFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void ProbeLengthOfTenMinuteMp3(benchmark::State& bench) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.mp3"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("sine=frequency=440:duration=600"), QStringLiteral("-ac"),
                                            QStringLiteral("2"), path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        bench.SkipWithError("ffmpeg could not make the file");
        return;
    }
    AudioBridge* bridge = Singleton<AudioBridge>::Instance();
    double seconds = 0.0;
    for (auto _ : bench) {
        seconds = bridge->GetAudioFileDuration(path);
        benchmark::DoNotOptimize(seconds);
    }
    bench.counters["seconds"] = seconds;
}
BENCHMARK(ProbeLengthOfTenMinuteMp3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    quorvel::kFreshImport.RegisterIfChild(quorvel::ImportMidiOf16Tracks);
    return quorvel::bench::RunWithEngine<QApplication>(argc, argv);
}
