// One playhead report as the transport tool bar handles it while playing: the
// time and bar|beat read-outs with the tempo, time-signature and key fields,
// then the check whether the singing under the playhead is rendered. Reports
// come up to 100 times a second, so one must stay well under 0.5 ms. Needs an
// output device: run it under scripts/with-jack, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "../support/engine_bench_main.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/create/top_tool_bar.h"
#include "view/edit/audio/audio_control.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace {

using namespace quorvel;

constexpr int kBar = 1920;

std::shared_ptr<Work> BigWork() {
    auto work = std::make_shared<Work>();
    for (int i = 0; i < 500; ++i) {
        work->AddTempo(i * kBar, 90.0f + static_cast<float>(i % 60));
    }
    for (int i = 0; i < 200; ++i) {
        work->AddBeat(i * 2, i % 2 == 0 ? 4 : 3, 4);
    }
    work->AddTone(0, QStringLiteral("C"));
    for (int t = 0; t < 50; ++t) {
        auto track = std::make_shared<SingTrack>(QStringLiteral("#ff0000"), QStringLiteral("singer"));
        auto pattern = std::make_shared<SingPattern>(QStringLiteral("p"), 0, 2000 * 480, 0, 2000 * 480);
        for (int n = 0; n < 2000; ++n) {
            pattern->AddNote(std::make_shared<Note>(n * 480, 480, 60 + n % 12));
        }
        track->AddPattern(pattern);
        work->AddTrack(track);
    }
    work->set_duration(2000 * 480);
    return work;
}

void PositionUpdateOnABigWork(benchmark::State& state) {
    const std::shared_ptr<Work> work = BigWork();
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(1, work);
    TopToolBar bar;
    bar.InitView();
    bar.InitData();
    AudioControl* control = Singleton<AudioControl>::Instance();
    control->SetPlayState(true);
    const double song = work->TickToTime(work->duration());
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = seconds + 0.01 < song ? seconds + 0.01 : 0.0;
        control->UpdatePosition(seconds);
    }
    control->Pause();
    control->SetPlayState(false);
}
BENCHMARK(PositionUpdateOnABigWork)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return quorvel::bench::RunWithEngine<QApplication>(argc, argv); }
