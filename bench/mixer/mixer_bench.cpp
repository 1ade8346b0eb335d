// The two costs of a track fader that scale with the number of tracks: one
// repaint of the fader with its meter (40 of them and the master fader repaint
// at display rate while the song plays), and one drag step, which writes the
// model and sends the track's volume and reverb to the engine.
// The drag step needs an output device: run it under scripts/with-jack.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/context/audio_context.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/volume_set_widget.h"
#include "view/edit/audio/audio_bridge.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace {

using namespace quorvel;

std::shared_ptr<SingTrack> TrackOfCurrentWork() {
    static std::shared_ptr<SingTrack> track = [] {
        auto work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        auto made = std::make_shared<SingTrack>(QStringLiteral("#4E7985"), QStringLiteral("bench-singer"));
        made->set_volume(-6.0f);
        work->AddTrack(made);
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(1, work);
        return made;
    }();
    return track;
}

void PaintFaderWithMeter(benchmark::State& state) {
    VolumeSetWidget fader(nullptr, TrackOfCurrentWork());
    fader.resize(80, 18);
    fader.SetLevel(0.7f, 0.8f);
    QImage image(fader.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        fader.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(PaintFaderWithMeter)->Unit(benchmark::kMicrosecond);

void DragStepAgainstTheEngine(benchmark::State& state) {
    audio::AudioContext::SetPreferredDeviceType("JACK");
    AudioBridge* bridge = Singleton<AudioBridge>::Instance();
    if (!bridge->CreateAudioSdk()) {
        state.SkipWithError("the audio engine did not start");
        return;
    }
    const std::shared_ptr<SingTrack> track = TrackOfCurrentWork();
    bridge->AddTrack(track, true);
    VolumeSetWidget fader(nullptr, track);
    fader.resize(80, 18);
    float db = -20.0f;
    for (auto _ : state) {
        fader.SetValue(db);
        db = db < 0.0f ? db + 0.5f : -20.0f;
    }
    bridge->RemoveTrack(track);
    bridge->DestroyAudioSdk();
}
BENCHMARK(DragStepAgainstTheEngine)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir data_home;
    qputenv("XDG_DATA_HOME", data_home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.5"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
