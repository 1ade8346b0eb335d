// From "确认" in the audio export dialog to the dialog closed, for a three-minute
// work of eight tracks (four sung, every fragment rendered, and four audio tracks)
// exported merged to stereo 48 kHz 24-bit WAV with the visible label: rendering
// is answered at once and the label service accepts at once, so the time is the
// engine's mixdown, the clip prepending and the tagging. "clip_and_tag_s" is the
// part after the engine reported its end. Needs an output device: run it under
// scripts/with-jack.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "../support/offscreen_bench_main.h"
#include "audio/ai/fragment.h"
#include "audio/context/audio_context.h"
#include "audio/engine_entry.h"
#include "models/export/app_config_center.h"
#include "models/provider/model_provider.h"
#include "models/singer/singer_handle.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/dialog/audio_file_tags.h"
#include "view/common/dialog_seams.h"
#include "view/dialog/export_audio_setting_dialog.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace {

using namespace quorvel;

// 120 bpm is two beats a second, hence 480 ticks a beat; the 180 s song is 172800 ticks long.
constexpr int kTicksPerSecond = 960;  // at 120 bpm
constexpr int kSongSeconds = 180;
// Divides the song evenly: four fragments of 45 s cover the 180 s without gap or overlap.
constexpr int kFragmentSeconds = 45;
constexpr int kSungTracks = 4;
constexpr int kAudioTracks = 4;

// Polls the condition while running the event loop, so the signals and timers it depends on can
// arrive. The final call decides the result, so a condition met just as the time ran out still
// counts as success.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return done();
}

// Ends the process at once, because a benchmark with part of its setup absent would time something
// else.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Runs sox with no input file and waits for it to write a sine at 44.1 kHz. A sox that cannot be
// started also gives a nonzero result and ends the run. Arguments go as a list, so paths need no
// shell quoting, and the path comes back for use inside a larger expression.
QString Sox(const QString& path, int seconds, int channels, int frequency) {
    if (QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                           QString::number(channels), path, QStringLiteral("synth"), QString::number(seconds),
                           QStringLiteral("sine"), QString::number(frequency)}) != 0) {
        Fail("sox could not make a tone");
    }
    return path;
}

struct Setup {
    QTemporaryDir folder;
    QString clip;
    QString out;
    std::shared_ptr<Work> work;
};

// The work loaded into the engine, its singing delivered as the pipeline would.
Setup& Environment() {
    // Built on the first call and handed out again afterwards. Running this twice would start the
    // engine setup again and connect the answering lambdas twice, giving two replies to each
    // request.
    static Setup* setup = [] {
        auto* made = new Setup();
        made->clip = Sox(made->folder.path() + QStringLiteral("/clip.wav"), 3, 2, 880);
        made->out = made->folder.path() + QStringLiteral("/out");
        QDir().mkpath(made->out);
        const QString band = Sox(made->folder.path() + QStringLiteral("/band.wav"), kSongSeconds, 2, 220);
        // Exactly one fragment long and mono; the same bytes are used for every fragment of all
        // four sung tracks.
        QFile voice(Sox(made->folder.path() + QStringLiteral("/voice.wav"), kFragmentSeconds, 1, 440));
        if (!voice.open(QIODevice::ReadOnly)) {
            Fail("no voice");
        }
        const QByteArray wave = voice.readAll();

        // The account's singer list has arrived (empty): the export's rendering
        // requests go out instead of waiting for it.
        Singleton<SingerHandle>::Instance()->LoadSingerByUserJsonData({});
        // Has to be chosen before CreateAudioSdk brings the engine up.
        audio::AudioContext::SetPreferredDeviceType("JACK");
        AudioBridge* bridge = Singleton<AudioBridge>::Instance();
        if (!bridge->CreateAudioSdk()) {
            Fail("the audio engine did not start");
        }
        auto work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->set_duration(kSongSeconds * kTicksPerSecond);
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(9000, work);
        const int song_ticks = kSongSeconds * kTicksPerSecond;
        // Asked of the running engine, so it comes after the engine's start.
        const int rate = audio::getSampleRate();
        for (int t = 0; t < kSungTracks; ++t) {
            auto track = std::make_shared<SingTrack>(QStringLiteral("#4E7985"), QStringLiteral("bench"));
            auto pattern = std::make_shared<SingPattern>(0, song_ticks);
            track->AddPattern(pattern);
            work->AddTrack(track);
            // The track goes to the engine before its fragments, which are addressed by the audio
            // ids read from the track and pattern below.
            bridge->AddTrack(track, true);
            for (int f = 0; f * kFragmentSeconds < kSongSeconds; ++f) {
                // Starts fall at 0, 45, 90 and 135 s, and the last fragment ends at 180 s.
                const double start = f * kFragmentSeconds;
                auto fragment = std::make_shared<audio::Fragment>(wave.constData(), wave.size(), start,
                                                                  start + kFragmentSeconds, 0, 0, 0, 0, rate);
                // A negative result means refusal. Going on would leave a hole in the singing, and
                // the export would no longer be the one described.
                if (audio::addAISingerFragment(track->audio_track_id(), pattern->id.audio_pattern_id, fragment) < 0) {
                    Fail("a fragment was refused");
                }
            }
        }
        for (int t = 0; t < kAudioTracks; ++t) {
            auto track = std::make_shared<AudioTrack>();
            track->AddPattern(std::make_shared<AudioPattern>(band, QString(), 0, song_ticks, 0, song_ticks));
            work->AddTrack(track);
            bridge->AddTrack(track, true);
        }
        made->work = work;

        DialogSeams& seams = DialogSeams::Get();
        // These replies take the place of message boxes, which would otherwise wait for a user in
        // the middle of the timed stretch. Toast texts go to stderr, so an export error can be
        // read there.
        seams.confirm_overwrite = [](QWidget*) { return 1; };
        seams.export_hint = [](QWidget*) { return 1; };
        seams.toast = [](int, const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); };
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        QObject::connect(bus, &ModelProvider::SnReqRenderingByWorkRendering, bus, [bus](const WorkRenderingRequestEvent& e) {
            if (e.type == 0) {
                // Only requests of type 0 are answered. The zero timer puts the reply on the next
                // turn of the event loop, so the sender has returned from its own emit before the
                // answer reaches it.
                QTimer::singleShot(0, bus, [bus] {
                    WorkRenderingResponseEvent done;
                    done.type = 6;
                    emit bus->SnRepRenderingByWorkRendering(done);
                });
            }
        });
        QObject::connect(bus, &ModelProvider::SnReqSubmitAiTagInfo, bus, [bus](QString, bool, QString, bool) {
            // Deferred in the same way, so that success is not reported from within the request.
            QTimer::singleShot(0, bus, [bus] { emit bus->SnRepSubmitAiTagInfoSuccessByNet(QStringLiteral("{}"), true); });
        });
        return made;
    }();
    return *setup;
}

// Times each round by hand, from the click on the button to the destruction of the dialog, and
// keeps separate sums for the part after the engine's end and for tagging alone.
void ConfirmToClosedMergedWav(benchmark::State& state) {
    Setup& setup = Environment();
    ExportSettings settings;
    settings.savePath = setup.out;
    // The tagging step below opens mix.wav in the output folder, so this name and the format index
    // must keep producing that path.
    settings.fileName = QStringLiteral("mix");
    settings.channelIndex = 1;
    settings.formatIndex = 2;
    settings.optionIndex = 1;
    settings.sampleRateIndex = 1;
    QWidget parent;
    parent.show();
    double clip_and_tag = 0.0;
    double tag = 0.0;
    for (auto _ : state) {
        Singleton<AppConfigCenter>::Instance()->SetExportSettings(settings);
        // The QPointer turns null when the dialog object is destroyed, and the wait below takes
        // that as closed.
        QPointer<ExportAudioSettingDialog> dialog = new ExportAudioSettingDialog(
            setup.clip, QStringLiteral("P-1"), QStringLiteral(R"({"Label":"AI","ProduceID":"P-1"})"), &parent);
        dialog->open();
        QElapsedTimer timer;
        qint64 engine_done_ns = 0;
        // Context for the connection below. It is declared after the timer and the time stamp the
        // lambda refers to, so it is destroyed first and cuts the connection while both still
        // exist.
        QObject watcher;
        QObject::connect(Singleton<AudioControl>::Instance(), &AudioControl::ExportAudioEnd, &watcher,
                         [&] { engine_done_ns = timer.nsecsElapsed(); });
        // Started right before the click, which leaves building and opening the dialog out of the
        // time.
        timer.start();
        dialog->findChild<QPushButton*>(QStringLiteral("post_bt"))->click();
        if (!WaitUntil([&] { return dialog.isNull(); }, 60000)) {
            state.SkipWithError("the export did not finish");
            break;
        }
        const double total = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        // UseManualTime reports this value, in seconds, instead of the loop's own clock.
        state.SetIterationTime(total);
        // With a total of 2.0 s and the engine's end at 1.6 s, this adds 0.4 s. If the end signal
        // never came, the stamp is still 0 and the whole total is added.
        clip_and_tag += total - static_cast<double>(engine_done_ns) / 1e9;
        // The tag step alone, on the finished file.
        QElapsedTimer tag_timer;
        tag_timer.start();
        // Tags the exported file a second time, after the iteration time is set, so this extra
        // work does not count towards the reported time.
        WriteAudioFileTags({(setup.out + QStringLiteral("/mix.wav")).toStdString()}, {{"AIGC", "bench"}});
        tag += static_cast<double>(tag_timer.nsecsElapsed()) / 1e9;
    }
    // The sums are divided by the number of iterations, so both counters read as seconds per
    // export.
    state.counters["clip_and_tag_s"] = benchmark::Counter(clip_and_tag, benchmark::Counter::kAvgIterations);
    state.counters["tag_s"] = benchmark::Counter(tag, benchmark::Counter::kAvgIterations);
}
BENCHMARK(ConfirmToClosedMergedWav)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Environment starts the engine but does not stop it, so the shutdown is handed to the runner
    // here.
    return quorvel::bench::RunOffscreen(argc, argv, [] { Singleton<AudioBridge>::Instance()->DestroyAudioSdk(); });
}
