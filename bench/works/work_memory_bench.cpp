// A long work with many audio tracks in the editor: 90 tracks of 3 minutes, 45
// singing (a singer on each, a phrase of 11 notes every 6 s) and 45 audio
// tracks each playing its own 3-minute stereo file. The work is built and
// saved outside the timing, then opened in the editor window (the time until
// every waveform is ready), and the editor runs through two auto-backups
// (every 4 s here; what a backup costs does not depend on it).
// Counters: resident memory afterwards and its peak (MB); the GUI thread's
// longest lateness while the backups run and, just before, over as long
// without backups (ms), each with the times the thread was preempted. Goals:
// resident under 1.5 GB, lateness at a backup under 16 ms. Needs an output
// device: run it under scripts/with-jack.
//
// PlayLongWorkOnce/played:1 then renders all the singing with the synthesis
// stand-in and plays the whole work once, faster than real time: the graph
// is driven offline through the whole song as an export drives it (the mix
// written to a file and removed), then the live transport locates through
// the song every 6 s and plays a quarter of a second at each place, so the
// read-ahead of the audio tracks runs over the whole song too. Counters:
// resident and peak (MB) after that (the peak of this pass alone), the wave
// calls and how long rendering and playing took. played:0 is its anchor, the
// same work opened and never rendered or played, run first in the same
// process. Goal: resident under 1.5 GB after the play.
#include <benchmark/benchmark.h>

#include "../support/engine_bench_main.h"
#include "../support/gui_lateness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "audio/context/audio_context.h"
#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_response_event.h"
#include "synthesis_standin.h"
#include "util/pinyin/pinyin.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "works/singer/singer_registry.h"
#include "models/service/create_module_service.h"
#include "models/works/user_work_center.h"
#include "platform/heap_memory.h"
#include "util/singleton.h"
#include "view/create/create_main_window.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"

namespace {

using namespace quorvel;

constexpr int kTrackPairs = 45;
constexpr int kSongTicks = 3 * 60 * 2 * 480;  // 3 minutes at 120 bpm
constexpr int kBackupSeconds = 4;
constexpr int kSongSeconds = 180;
constexpr char kSinger[] = "bench-singer";

// A /proc/self/status field in megabytes.
double StatusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
        }
    }
    return -1.0;
}

// A work of `singing` singing tracks and as many audio tracks (none when
// `with_audio` is false) saved in `dir` under `name`, its audio files beside
// it; empty when ffmpeg failed.
QString SaveWork(const QTemporaryDir& dir, int singing, bool with_audio, const QString& name) {
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    const int made = QProcess::execute(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc=0.4*sin(220*2*PI*t)*sin(0.5*PI*t)|0.3*sin(330*2*PI*t):s=44100:d=180"), tone});
    if (made != 0) {
        return {};
    }
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    work->AddBeat(0, 4, 4);
    work->AddTone(0, QStringLiteral("-"));
    work->set_duration(kSongTicks + 1920);
    for (int t = 0; t < singing; ++t) {
        auto sung = std::make_shared<SingPattern>(QStringLiteral("p"), 0, kSongTicks, 0, kSongTicks);
        for (int start = 0; start + 480 <= kSongTicks; start += 480) {
            if (start / 480 % 12 == 11) {
                continue;  // a rest ends each phrase
            }
            auto note = std::make_shared<Note>(start, 480, 48 + (start / 480 + t) % 24);
            note->set_lyric(QStringLiteral("a"));
            sung->AddNote(note);
        }
        auto sing_track = std::make_shared<SingTrack>(QStringLiteral("#4E7985"), QString::fromLatin1(kSinger));
        sing_track->AddPattern(sung);
        work->AddTrack(sing_track);
        if (!with_audio) {
            continue;
        }

        const QString file = dir.filePath(QStringLiteral("audio%1.wav").arg(t));
        QFile::copy(tone, file);
        auto audio = std::make_shared<AudioTrack>();
        audio->AddPattern(std::make_shared<AudioPattern>(file, QStringLiteral("a"), 0, kSongTicks, 0, kSongTicks));
        work->AddTrack(audio);
    }
    const QString path = dir.filePath(name + QStringLiteral(".qvp3"));
    return ProjectFileManager::Save(work, path) ? path : QString();
}

QString SaveLongWork(const QTemporaryDir& dir) { return SaveWork(dir, kTrackPairs, true, QStringLiteral("long")); }

struct Lateness {
    double ms = 0.0;
    long preempted = 0;  // the GUI thread's involuntary context switches meanwhile
};

// The GUI loop's longest lateness over `span` ms in which it does nothing else;
// the backup file is looked at only afterwards.
Lateness MeasureLateness(qint64 span) {
    rusage before{};
    getrusage(RUSAGE_THREAD, &before);
    QElapsedTimer waited;
    waited.start();
    Lateness lateness;
    lateness.ms = bench::LatenessWhile([&] { return waited.elapsed() < span; });
    rusage after{};
    getrusage(RUSAGE_THREAD, &after);
    lateness.preempted = after.ru_nivcsw - before.ru_nivcsw;
    return lateness;
}

int ReadyWaveforms(const std::shared_ptr<Work>& work) {
    if (work == nullptr) {
        return 0;
    }
    int ready = 0;
    for (int i = 0; i < work->track_count(); ++i) {
        const auto track = std::dynamic_pointer_cast<AudioTrack>(work->GetTrack(i));
        for (const auto& pattern : track != nullptr ? track->patterns() : QList<std::shared_ptr<Pattern>>()) {
            ready += std::static_pointer_cast<AudioPattern>(pattern)->waveform_ready() ? 1 : 0;
        }
    }
    return ready;
}

// The work opened in a fresh editor window, with every waveform ready; null,
// the benchmark skipped, when that takes over a minute.
CreateMainWindow* OpenInEditor(benchmark::State& state, const QString& path, int waveforms = kTrackPairs) {
    auto* center = Singleton<UserWorkCenter>::Instance();
    bool opened = false;
    auto* window = new CreateMainWindow();
    QObject::connect(center, &UserWorkCenter::SnOpenWorkSuccessByWorkCenter, window, [&opened] { opened = true; });
    QObject::connect(center, &UserWorkCenter::SnOpenWorkFailByWorkCenter, window,
                     [](const QString& at, const QString& why) {
                         std::fprintf(stderr, "open failed: %s: %s\n", qPrintable(at), qPrintable(why));
                     });
    CreateMainContract::ViewInterface* view = window;
    view->InitView();
    view->InitData();
    window->show();
    QElapsedTimer open;
    open.start();
    emit Singleton<CreateModuleService>::Instance()->SnOpenProjectByCreateService(WorkOpenType::Template, -1, path);
    while (!opened || ReadyWaveforms(center->CurrentWork()) < waveforms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (open.elapsed() > 60 * 1000) {
            std::fprintf(stderr, "opened %d, waveforms ready %d\n", opened ? 1 : 0,
                         ReadyWaveforms(center->CurrentWork()));
            state.SkipWithError("the work did not open with its waveforms within a minute");
            return nullptr;
        }
    }
    return window;
}

// Resident memory and its peak now; then the window closes outside the timing.
void CloseWindow(CreateMainWindow* window) {
    delete window;
    Singleton<UserWorkCenter>::Instance()->WaitForTasks();
    QCoreApplication::processEvents();
}

void RecordMemoryAndClose(benchmark::State& state, CreateMainWindow* window) {
    state.counters["resident_mb"] = StatusMegabytes("VmRSS");
    state.counters["resident_peak_mb"] = StatusMegabytes("VmHWM");
    // Of the resident memory: the program's own, and mapped files'.
    state.counters["resident_anon_mb"] = StatusMegabytes("RssAnon");
    state.counters["resident_file_mb"] = StatusMegabytes("RssFile");
    const HeapMemory::Usage heap = HeapMemory::Now();
    state.counters["heap_held_mb"] = static_cast<double>(heap.held) / (1 << 20);
    state.counters["heap_in_use_mb"] = static_cast<double>(heap.in_use) / (1 << 20);
    state.PauseTiming();
    CloseWindow(window);
    state.ResumeTiming();
}

void OpenLongWorkThroughTwoBackups(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = SaveLongWork(dir);
    if (path.isEmpty()) {
        state.SkipWithError("the work could not be built");
        return;
    }
    auto* center = Singleton<UserWorkCenter>::Instance();
    center->set_auto_backup_interval(kBackupSeconds);
    for (auto _ : state) {
        QElapsedTimer open;
        open.start();
        CreateMainWindow* window = OpenInEditor(state, path);
        if (window == nullptr) {
            return;
        }
        state.counters["open_ms"] = static_cast<double>(open.nsecsElapsed()) / 1e6;

        // As long as two backups take, first without backups (what the loop's
        // lateness is on this machine anyway: a shared machine's load shows
        // here), then with them.
        const qint64 span = 2 * 1000 * kBackupSeconds + 1500;
        center->SetEditorOpen(false);
        const Lateness quiet = MeasureLateness(span);
        const QString backup = center->GetAutoBackupPath(center->current_work_id());
        QFile::remove(backup);
        center->SetEditorOpen(true);
        const Lateness backing_up = MeasureLateness(span);
        if (!QFileInfo::exists(backup)) {
            state.SkipWithError("no backup was written");
            return;
        }
        state.counters["gui_lateness_ms"] = backing_up.ms;
        state.counters["gui_preempted"] = static_cast<double>(backing_up.preempted);
        state.counters["quiet_lateness_ms"] = quiet.ms;
        state.counters["quiet_preempted"] = static_cast<double>(quiet.preempted);
        RecordMemoryAndClose(state, window);
    }
}
BENCHMARK(OpenLongWorkThroughTwoBackups)->Unit(benchmark::kMillisecond)->Iterations(1);


// Starts the peak over: the next VmHWM is this pass's own.
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

bool WaitUntil(const std::function<bool()>& done, qint64 timeout_ms) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeout_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

// Made at first use; main ends it before the application goes, which also
// removes its folder of recorded calls.
std::unique_ptr<standin::SynthesisStandin>& StandinHolder() {
    static std::unique_ptr<standin::SynthesisStandin> standin;
    return standin;
}

standin::SynthesisStandin* Standin() {
    if (!StandinHolder()) {
        StandinHolder() = std::make_unique<standin::SynthesisStandin>();
    }
    return StandinHolder().get();
}

// The stand-in answers the rendering provider; a singer under the singing tracks' id.
bool StartSynthesis() {
    if (!Standin()->Start()) {
        return false;
    }
    qputenv("QUORVEL_SYNTHESIS_URL", QByteArray::fromStdString(Standin()->Address()));
    LoadPronunciationTables();
    auto singer = std::make_shared<AISinger>();
    singer->set_id(QString::fromLatin1(kSinger));
    singer->set_name(QStringLiteral("Bench"));
    Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(singer);
    return true;
}

// Renders all the singing as an export asks for it; the seconds it took, or -1.
double RenderAllSinging() {
    QElapsedTimer took;
    took.start();
    int answer = 0;
    QObject receiver;
    QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepRenderingByWorkRendering, &receiver,
                     [&answer](const WorkRenderingResponseEvent& event) {
                         if (event.type == kSingingDoneResponse || event.type == kFailedResponse) {
                             answer = event.type;
                         }
                     });
    Singleton<AudioControl>::Instance()->RequestExportRendering();
    if (!WaitUntil([&] { return answer != 0; }, 15 * 60 * 1000) || answer != kSingingDoneResponse) {
        return -1.0;
    }
    return static_cast<double>(took.elapsed()) / 1000.0;
}

// The whole song through the graph offline, as an export renders it; the seconds, or -1.
double DriveTheGraphThroughTheSong(const QString& folder) {
    QElapsedTimer took;
    took.start();
    AudioControl* control = Singleton<AudioControl>::Instance();
    bool ended = false;
    QObject receiver;
    QObject::connect(control, &AudioControl::ExportAudioEnd, &receiver, [&ended] { ended = true; });
    const std::string mix = (folder + QStringLiteral("/mix.wav")).toStdString();
    if (!control->ExportAudio({Singleton<AudioBridge>::Instance()->MasterNodeId()}, {mix}, {}, 2, 44100, 16, 0.0,
                              kSongSeconds) ||
        !WaitUntil([&] { return ended; }, 10 * 60 * 1000)) {
        return -1.0;
    }
    QFile::remove(QString::fromStdString(mix));
    return static_cast<double>(took.elapsed()) / 1000.0;
}

// The live transport, a quarter of a second every 6 s of the song.
void LocateThroughTheSong() {
    audio::AudioContext* engine = audio::AudioContext::GetInstance();
    for (int at = 0; at < kSongSeconds; at += 6) {
        engine->seek(at);
        engine->startBeat();
        WaitUntil([] { return false; }, 250);
        engine->stopBeat();
    }
}

void PlayLongWorkOnce(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = SaveLongWork(dir);
    if (path.isEmpty()) {
        state.SkipWithError("the work could not be built");
        return;
    }
    const bool play = state.range(0) != 0;
    for (auto _ : state) {
        ResetPeak();
        CreateMainWindow* window = OpenInEditor(state, path);
        if (window == nullptr) {
            return;
        }
        if (play) {
            const qsizetype calls = Standin()->CallsTo(QStringLiteral("FetchWave")).size();
            const double rendered = RenderAllSinging();
            if (rendered < 0) {
                state.SkipWithError("the singing was not rendered");
                return;
            }
            const double driven = DriveTheGraphThroughTheSong(dir.path());
            if (driven < 0) {
                state.SkipWithError("the song was not played through");
                return;
            }
            LocateThroughTheSong();
            state.counters["render_s"] = rendered;
            state.counters["offline_play_s"] = driven;
            state.counters["wave_calls"] =
                static_cast<double>(Standin()->CallsTo(QStringLiteral("FetchWave")).size() - calls);
        }
        WaitUntil([] { return false; }, 500);
        RecordMemoryAndClose(state, window);
    }
}
BENCHMARK(PlayLongWorkOnce)->ArgName("played")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

// Resident memory with a one-track work open (a singing track of 3 minutes),
// first (the anchor, "small_first_mb"), then after the 90-track work was
// opened and closed, then after ten such cycles, each time a second after
// the open. Counters: those residents, their growth over the first
// ("ratio" the quotient after the first large work) and over the first
// cycle, and the heap's held and used memory at each. Goals: within 100 MB of
// the first after the large work, the ten cycles within 20 MB of the first
// cycle. Run it on its own (--benchmark_filter) for a fresh process's figures.
void OneTrackWorkAfterTheLargeOne(benchmark::State& state) {
    QTemporaryDir dir;
    const QString large = SaveLongWork(dir);
    const QString small = SaveWork(dir, 1, false, QStringLiteral("small"));
    if (large.isEmpty() || small.isEmpty()) {
        state.SkipWithError("the works could not be built");
        return;
    }
    struct Footprint {
        double resident = 0.0;
        HeapMemory::Usage heap;
    };
    // Opened, a second to settle, measured, closed; false when it did not open.
    const auto open_and_close = [&](const QString& path, int waveforms, Footprint* footprint) {
        CreateMainWindow* window = OpenInEditor(state, path, waveforms);
        if (window == nullptr) {
            return false;
        }
        WaitUntil([] { return false; }, 1000);
        if (footprint != nullptr) {
            *footprint = {StatusMegabytes("VmRSS"), HeapMemory::Now()};
        }
        CloseWindow(window);
        return true;
    };
    constexpr int kCycles = 10;
    for (auto _ : state) {
        Footprint first, after_large, cycle_first, cycle_last;
        if (!open_and_close(small, 0, &first)) {
            return;
        }
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            Footprint now;
            if (!open_and_close(large, kTrackPairs, nullptr) || !open_and_close(small, 0, &now)) {
                return;
            }
            (cycle == 0 ? after_large : cycle_last) = now;
        }
        cycle_first = after_large;
        const auto mb = [](size_t bytes) { return static_cast<double>(bytes) / (1 << 20); };
        state.counters["small_first_mb"] = first.resident;
        state.counters["small_after_large_mb"] = after_large.resident;
        state.counters["growth_after_large_mb"] = after_large.resident - first.resident;
        state.counters["ratio"] = after_large.resident / first.resident;
        state.counters["small_after_cycles_mb"] = cycle_last.resident;
        state.counters["growth_over_cycles_mb"] = cycle_last.resident - cycle_first.resident;
        state.counters["heap_held_first_mb"] = mb(first.heap.held);
        state.counters["heap_in_use_first_mb"] = mb(first.heap.in_use);
        state.counters["heap_held_after_large_mb"] = mb(after_large.heap.held);
        state.counters["heap_in_use_after_large_mb"] = mb(after_large.heap.in_use);
        state.counters["heap_held_after_cycles_mb"] = mb(cycle_last.heap.held);
        state.counters["heap_in_use_after_cycles_mb"] = mb(cycle_last.heap.in_use);
    }
}
BENCHMARK(OneTrackWorkAfterTheLargeOne)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // As the editor's main does.
    quorvel::HeapMemory::LimitArenas();
    return quorvel::bench::RunWithEngine<QApplication>(
        argc, argv,
        [] {
            if (!StartSynthesis()) {
                std::fprintf(stderr, "the synthesis stand-in did not start\n");
            }
            // The rendering pipeline answers the facade's release before it loads the work.
            quorvel::Singleton<quorvel::ModelProvider>::Instance()->CreateLocalProvider();
            quorvel::Singleton<quorvel::ModelProvider>::Instance()->CreateRenderingProvider();
        },
        [] {
            quorvel::Singleton<quorvel::ModelProvider>::Instance()->SlRelease();
            Standin()->Stop();
            StandinHolder().reset();
        });
}
