// From play pressed on a freshly opened three-minute song (four singing patterns
// and an accompaniment) to the engine's transport running with the singing under
// the playhead rendered, the stand-in answering at once. The time includes the
// stand-in's own work on the calls made meanwhile, so it bounds the editor's
// share from above; the "wave_calls" counter says how many waves that took.
// Needs an output device: run it under scripts/with-jack.
//
// Second: allocations per audio block during playback with the editor's hooks,
// on the device's thread and on the workers rendering the singing ahead.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>

#include "allocation_counter.h"
#include "audio/engine_entry.h"
#include "audio/context/audio_context.h"
#include "models/provider/model_provider.h"
#include "models/provider/provider_type.h"
#include "models/works/user_work_center.h"
#include "synthesis_standin.h"
#include "util/pinyin/pinyin.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/edit/audio/audio_control.h"
#include "view/edit/audio/playback_watcher.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/audio_track.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/singer/singer_registry.h"

namespace {

using namespace quorvel;

constexpr int kTicksPerSecond = 960;  // at 120 bpm
constexpr int kSongSeconds = 180;
constexpr int kPatterns = 4;
constexpr char kSinger[] = "bench-singer";

bool WaitUntil(const std::function<bool()>& done, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return done();
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// Each pattern sings 45 s of one-second notes with short rests, on each of
// `voices` singing tracks, each a semitone above the last from `key`; the
// first `lead_in` seconds are not sung.
std::shared_ptr<Work> MakeSong(const QString& accompaniment, int voices = 1, int lead_in = 0, int key = 0) {
    auto song = std::make_shared<Work>();
    song->AddTempo(0, 120.0f);
    song->AddBeat(0, 4, 4);
    song->AddTone(0, QStringLiteral("-"));
    song->set_duration(kSongSeconds * kTicksPerSecond);
    const int pattern_seconds = kSongSeconds / kPatterns;
    for (int v = 0; v < voices; ++v) {
        auto voice = std::make_shared<SingTrack>(QStringLiteral("#4E7985"), QString::fromLatin1(kSinger));
        song->AddTrack(voice);
        for (int p = 0; p < kPatterns; ++p) {
            auto pattern = std::make_shared<SingPattern>(p * pattern_seconds * kTicksPerSecond,
                                                         pattern_seconds * kTicksPerSecond);
            for (int second = p == 0 ? lead_in : 0; second + 1 < pattern_seconds; ++second) {
                auto note = std::make_shared<Note>(second * kTicksPerSecond, kTicksPerSecond * 4 / 5,
                                                   60 + (second + key + v) % 12);
                note->set_lyric(QStringLiteral("a"));
                pattern->AddNote(note);
            }
            voice->AddPattern(pattern);
        }
    }
    auto band = std::make_shared<AudioTrack>();
    song->AddTrack(band);
    band->AddPattern(std::make_shared<AudioPattern>(accompaniment, QStringLiteral("伴奏"), 0,
                                                    kSongSeconds * kTicksPerSecond, 0,
                                                    kSongSeconds * kTicksPerSecond));
    return song;
}

struct Setup {
    QTemporaryDir folder;
    QString accompaniment;
    standin::SynthesisStandin standin;
    QList<int> answers;
    QObject receiver;
};

Setup& Environment() {
    static Setup* setup = [] {
        auto* made = new Setup();
        made->accompaniment = made->folder.path() + QStringLiteral("/accompaniment.wav");
        if (QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"),
                                                       QStringLiteral("44100"), QStringLiteral("-c"),
                                                       QStringLiteral("2"), made->accompaniment,
                                                       QStringLiteral("synth"), QString::number(kSongSeconds),
                                                       QStringLiteral("sine"), QStringLiteral("220")}) != 0) {
            Fail("sox could not make the accompaniment");
        }
        LoadPronunciationTables();
        auto singer = std::make_shared<AISinger>();
        singer->set_id(QString::fromLatin1(kSinger));
        singer->set_name(QStringLiteral("Bench"));
        Singleton<SingerRegistry>::Instance()->AppendSingerIfNew(singer);
        if (!made->standin.Start()) {
            Fail("the synthesis stand-in did not start");
        }
        qputenv("QUORVEL_SYNTHESIS_URL", QByteArray::fromStdString(made->standin.Address()));
        ModelProvider* bus = Singleton<ModelProvider>::Instance();
        bool ready = false;
        QObject::connect(bus, &ModelProvider::SnGrpcInitSuccess, &made->receiver, [&ready] { ready = true; });
        QObject::connect(bus, &ModelProvider::SnRepRenderingByWorkRendering, &made->receiver,
                         [made](const WorkRenderingResponseEvent& event) { made->answers.append(event.type); });
        bus->CreateProvider(kRenderingProvider, true);
        if (!WaitUntil([&ready] { return ready; }, 10000)) {
            Fail("the rendering provider did not start");
        }
        audio::AudioContext::SetPreferredDeviceType("JACK");
        if (!Singleton<AudioBridge>::Instance()->CreateAudioSdk()) {
            Fail("the audio engine did not start");
        }
        return made;
    }();
    return *setup;
}

void PlayToFirstSungSample(benchmark::State& state) {
    Setup& setup = Environment();
    AudioBridge* bridge = Singleton<AudioBridge>::Instance();
    AudioControl* control = Singleton<AudioControl>::Instance();
    PlaybackWatcher watcher(control);
    int work_id = 5000;
    int waves = 0;
    for (auto _ : state) {
        // A freshly opened song, loaded into the engine with its parameters asked for.
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(work_id++, MakeSong(setup.accompaniment));
        setup.answers.clear();
        bridge->InitWorks();
        if (!WaitUntil([&] { return setup.answers.contains(3) && control->params_ready(); }, 30000)) {
            state.SkipWithError("the song did not load");
            break;
        }
        const int waves_at_play = static_cast<int>(setup.standin.CallsTo(QStringLiteral("FetchWave")).size());

        QElapsedTimer timer;
        timer.start();
        control->Play();
        if (!WaitUntil([] { return audio::AudioContext::GetInstance()->isPlaying(); }, 30000)) {
            state.SkipWithError("playback did not start");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        waves += static_cast<int>(setup.standin.CallsTo(QStringLiteral("FetchWave")).size()) - waves_at_play;

        // Stop and let the rest of the song's rendering be interrupted.
        control->Pause();
        control->SetPlayState(false);
        control->RequestRenderingShutdown();
        WaitUntil([] { return false; }, 200);
    }
    state.counters["wave_calls"] =
        benchmark::Counter(static_cast<double>(waves), benchmark::Counter::kAvgIterations);
}
BENCHMARK(PlayToFirstSungSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Marks the device's audio thread for the allocation counter and counts its
// blocks; the device manager calls it on that thread beside the engine's own
// callback. As the control it also mallocs once a block.
class AudioThreadMarker : public juce::AudioIODeviceCallback {
public:
    explicit AudioThreadMarker(bool malloc_once_per_block) : malloc_once_per_block_(malloc_once_per_block) {}

    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const*, int, int,
                                          const juce::AudioIODeviceCallbackContext&) override {
        allocation_counter::MarkCurrentThread();
        blocks.fetch_add(1, std::memory_order_relaxed);
        if (malloc_once_per_block_) {
            void* memory = std::malloc(32);
            benchmark::DoNotOptimize(memory);
            std::free(memory);
        }
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<long> blocks{0};

private:
    const bool malloc_once_per_block_;
};

// Allocations on the audio thread, and apart on the workers rendering the
// singing ahead, while the song plays through the real graph, reverb on, with
// the editor's hooks (position and levels) installed as the editor installs
// them, and its singing rendered and delivered into the playing engine during
// the count. The target is none at all on either; the control mallocs once a
// block on the audio thread and must read 1 there.
void CountPlaybackAllocations(benchmark::State& state, bool control) {
    Setup& setup = Environment();
    AudioBridge* bridge = Singleton<AudioBridge>::Instance();
    AudioControl* transport = Singleton<AudioControl>::Instance();
    // Nothing sung under the playhead, so the transport starts at once, and
    // four voices, whose waves take long enough to arrive that some reach the
    // playing engine during the count; the control's in other keys, so that
    // none of its waves comes from the rendering's cache.
    std::shared_ptr<Work> song = MakeSong(setup.accompaniment, 4, 5, control ? 6 : 0);
    for (const auto& track : song->tracks()) {
        if (auto voice = std::dynamic_pointer_cast<SingTrack>(track)) {
            voice->set_is_reverb_open(true);
            voice->set_reverb_type(1);
        }
    }
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(control ? 4001 : 4000, song);
    setup.answers.clear();
    bridge->InitWorks();
    if (!WaitUntil([&] { return setup.answers.contains(3) && transport->params_ready(); }, 30000)) {
        state.SkipWithError("the song did not load");
        return;
    }
    AudioThreadMarker marker(control);
    // The engine's workers render the singing ahead of the device.
    allocation_counter::AlsoCountThreadsNamed("ahead render");
    // The transport starts once the singing under the playhead is rendered,
    // as the tool bar's watcher has it do.
    PlaybackWatcher watcher(transport);
    juce::AudioDeviceManager* devices = audio::AudioContext::GetInstance()->getDeviceManager();
    devices->addAudioCallback(&marker);
    // As the play button does: the singing is asked for and arrives while playing.
    transport->Play();
    if (!WaitUntil([] { return audio::AudioContext::GetInstance()->isPlaying(); }, 30000)) {
        state.SkipWithError("playback did not start");
        devices->removeAudioCallback(&marker);
        return;
    }
    // Past the first blocks, which take over prepared lists; no longer, as
    // the song's waves arrive within a second or two.
    const long first_blocks = marker.blocks.load() + 8;
    WaitUntil([&] { return marker.blocks.load() >= first_blocks; }, 5000);

    constexpr int kMilliseconds = 2000;
    long allocations = 0;
    long worker_allocations = 0;
    long blocks = 0;
    long delivered = 0;
    for (auto _ : state) {
        const long waves_before = static_cast<long>(setup.standin.CallsTo(QStringLiteral("FetchWave")).size());
        const long blocks_before = marker.blocks.load();
        allocation_counter::StartOnMarkedThreads();
        // The GUI thread keeps taking the reports and delivering the waves meanwhile, as in the editor.
        WaitUntil([] { return false; }, kMilliseconds);
        allocations += allocation_counter::Stop();
        worker_allocations += allocation_counter::NamedThreadsCount();
        blocks += marker.blocks.load() - blocks_before;
        delivered += static_cast<long>(setup.standin.CallsTo(QStringLiteral("FetchWave")).size()) - waves_before;
    }
    transport->Pause();
    transport->SetPlayState(false);
    transport->RequestRenderingShutdown();
    devices->removeAudioCallback(&marker);
    // The song's rendering, still under way, winds down before the next song
    // asks for its own.
    for (long calls = -1, now = 0; calls != now;) {
        calls = now;
        WaitUntil([] { return false; }, 300);
        now = static_cast<long>(setup.standin.Calls().size());
    }
    if (delivered == 0) {
        state.SkipWithError("no singing reached the engine during the count");
    }
    state.counters["allocations_per_block"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(std::max(blocks, 1L)));
    state.counters["worker_allocations_per_block"] =
        benchmark::Counter(static_cast<double>(worker_allocations) / static_cast<double>(std::max(blocks, 1L)));
    state.counters["waves_delivered"] = benchmark::Counter(static_cast<double>(delivered));
}

void PlaybackAllocationsWithEditorHooks(benchmark::State& state) { CountPlaybackAllocations(state, false); }
void PlaybackAllocationsControlMallocsOncePerBlock(benchmark::State& state) { CountPlaybackAllocations(state, true); }
BENCHMARK(PlaybackAllocationsWithEditorHooks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PlaybackAllocationsControlMallocsOncePerBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Auto-backups of the songs go to a folder of the run's own, not the user's.
    QTemporaryDir data_home;
    qputenv("XDG_DATA_HOME", data_home.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.5"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Singleton<ModelProvider>::Instance()->SlRelease();
    WaitUntil([] { return false; }, 300);
    Singleton<AudioBridge>::Instance()->DestroyAudioSdk();
    return 0;
}
