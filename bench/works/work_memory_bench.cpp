// A long work with many audio tracks in the editor: 90 tracks of 3 minutes, 45
// singing and 45 audio tracks each playing its own 3-minute stereo file. The
// work is built and saved outside the timing, then opened in the editor window
// (the time until every waveform is ready), and the editor runs through two
// auto-backups (every 4 s here; what a backup costs does not depend on it).
// Counters: resident memory afterwards and its peak (MB); the GUI thread's
// longest lateness while the backups run and, just before, over as long
// without backups (ms), each with the times the thread was preempted. Goals:
// resident under 1.5 GB, lateness at a backup under 16 ms. Needs an output
// device: run it under scripts/with-jack.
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
#include <string>

#include "models/provider/model_provider.h"
#include "models/service/create_module_service.h"
#include "models/works/user_work_center.h"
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

// The work saved in `dir`, its audio files beside it; empty when ffmpeg failed.
QString SaveLongWork(const QTemporaryDir& dir) {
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
    for (int t = 0; t < kTrackPairs; ++t) {
        auto sung = std::make_shared<SingPattern>(QStringLiteral("p"), 0, kSongTicks, 0, kSongTicks);
        for (int start = 0; start + 480 <= kSongTicks; start += 480) {
            sung->AddNote(std::make_shared<Note>(start, 480, 48 + (start / 480 + t) % 24));
        }
        auto singing = std::make_shared<SingTrack>();
        singing->AddPattern(sung);
        work->AddTrack(singing);

        const QString file = dir.filePath(QStringLiteral("audio%1.wav").arg(t));
        QFile::copy(tone, file);
        auto audio = std::make_shared<AudioTrack>();
        audio->AddPattern(std::make_shared<AudioPattern>(file, QStringLiteral("a"), 0, kSongTicks, 0, kSongTicks));
        work->AddTrack(audio);
    }
    const QString path = dir.filePath(QStringLiteral("long.qvp3"));
    return ProjectFileManager::Save(work, path) ? path : QString();
}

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
        while (!opened || ReadyWaveforms(center->CurrentWork()) < kTrackPairs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (open.elapsed() > 60 * 1000) {
                std::fprintf(stderr, "opened %d, waveforms ready %d\n", opened ? 1 : 0,
                             ReadyWaveforms(center->CurrentWork()));
                state.SkipWithError("the work did not open with its waveforms within a minute");
                return;
            }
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
        state.counters["resident_mb"] = StatusMegabytes("VmRSS");
        state.counters["resident_peak_mb"] = StatusMegabytes("VmHWM");
        state.PauseTiming();
        delete window;
        center->WaitForTasks();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenLongWorkThroughTwoBackups)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return quorvel::bench::RunWithEngine<QApplication>(
        argc, argv,
        [] {
            // The rendering pipeline answers the facade's release before it loads the work.
            quorvel::Singleton<quorvel::ModelProvider>::Instance()->CreateLocalProvider();
            quorvel::Singleton<quorvel::ModelProvider>::Instance()->CreateRenderingProvider();
        },
        [] { quorvel::Singleton<quorvel::ModelProvider>::Instance()->SlRelease(); });
}
