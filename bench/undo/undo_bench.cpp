// The copies and edits that run on the GUI thread while the user works: the
// whole-work copy of the auto-backup (every 16 s), a note added to a long
// pattern, and a volume stroke over a whole pattern handed to the engine.
// Needs an output device for the last: run it under scripts/with-jack.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../support/engine_bench_main.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"
#include "view/undo/command/note/note_changed_cmd.h"
#include "view/undo/command/params/curve_edit_command.h"
#include "view/undo/command/piano_state_interface.h"
#include "works/bean/model_clone.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace {

using namespace quorvel;

constexpr int kFourMinutes = 240 * 960;  // ticks at 120 bpm

// A piano roll without items: the commands' calls into it cost nothing.
class IdlePianoState : public PianoStateInterface {
public:
    IdlePianoState(std::shared_ptr<SingTrack> track, std::shared_ptr<SingPattern> pattern)
        : track_(std::move(track)), pattern_(std::move(pattern)) {}
    std::shared_ptr<SingTrack> CurrentTrack() const override { return track_; }
    std::shared_ptr<SingPattern> CurrentPattern() const override { return pattern_; }
    void SwitchPattern(const std::shared_ptr<SingTrack>&, const std::shared_ptr<SingPattern>&) override {}
    void AddNoteItem(const std::shared_ptr<Note>&, bool) override {}
    void RemoveNoteItem(const std::shared_ptr<Note>&) override {}
    void UpdateNoteItem(const std::shared_ptr<Note>&) override {}
    void RepaintScene() override {}
    void RepaintViewport() override {}

private:
    std::shared_ptr<SingTrack> track_;
    std::shared_ptr<SingPattern> pattern_;
};

std::shared_ptr<Work> NewCurrentWork() {
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    work->AddBeat(0, 4, 4);
    work->AddTone(0, QStringLiteral("C大调"));
    work->set_duration(kFourMinutes + 7680);
    static int next_id = 1;
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, work);
    return work;
}

// A four-minute pattern of one-second notes with all three curves drawn.
std::shared_ptr<SingPattern> FourMinutePattern(int notes) {
    auto pattern = std::make_shared<SingPattern>(0, kFourMinutes);
    const int step = kFourMinutes / notes;
    for (int i = 0; i < notes; ++i) {
        pattern->AddNote(std::make_shared<Note>(i * step, std::max(15, step - 30), 60 + i % 12));
    }
    for (int type = 0; type < CurveContainer::kCurveCount; ++type) {
        QList<float>& curve = *pattern->GetCurve(type);
        for (qsizetype i = 0; i < curve.size(); ++i) {
            curve[i] = type == 0 ? 60.0f + (i % 960) * 0.001f : 0.5f + (i % 480) * 0.001f;
        }
    }
    return pattern;
}

void CloneWorkOfThirtyTracks(benchmark::State& state) {
    std::shared_ptr<Work> work = NewCurrentWork();
    for (int t = 0; t < 30; ++t) {
        auto track = std::make_shared<SingTrack>(QStringLiteral("#FF0000"), QStringLiteral("singer"));
        track->AddPattern(FourMinutePattern(240));
        work->AddTrack(track);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(CloneWork(work));
    }
}
// The first copy of a fresh process also pays for faulting its 80 MB in; the
// steady figure is what the backup timer meets in a running editor.
BENCHMARK(CloneWorkOfThirtyTracks)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void RedoNoteAddIn16000NotePattern(benchmark::State& state) {
    std::shared_ptr<Work> work = NewCurrentWork();
    auto track = std::make_shared<SingTrack>(QStringLiteral("#FF0000"), QStringLiteral("singer"));
    std::shared_ptr<SingPattern> pattern = FourMinutePattern(16000);
    track->AddPattern(pattern);
    work->AddTrack(track);
    IdlePianoState piano(track, pattern);
    // Lands in the middle, so the sort has to move it.
    NoteChangedCmd add(&piano, std::make_shared<Note>(kFourMinutes / 2 + 3, 5, 64));
    for (auto _ : state) {
        add.redo();
        state.PauseTiming();
        add.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(RedoNoteAddIn16000NotePattern)->Unit(benchmark::kMicrosecond);

void VolumeStrokeOverFourMinutes(benchmark::State& state) {
    std::shared_ptr<Work> work = NewCurrentWork();
    auto track = std::make_shared<SingTrack>(QStringLiteral("#FF0000"), QStringLiteral("singer"));
    std::shared_ptr<SingPattern> pattern = FourMinutePattern(240);
    track->AddPattern(pattern);
    work->AddTrack(track);
    Singleton<AudioBridge>::Instance()->AddTrack(track, true);
    if (pattern->id.audio_pattern_id < 0) {
        std::fprintf(stderr, "the pattern did not reach the engine\n");
        std::exit(1);
    }
    IdlePianoState piano(track, pattern);
    const QList<float> old_values = pattern->GetCurve(2)->mid(0, kFourMinutes);
    CurveEditCommand stroke(&piano, pattern, 0, 2, old_values, QList<float>(kFourMinutes, 1.5f));
    for (auto _ : state) {
        stroke.redo();  // 24,000 gains of 10 ms
    }
}
BENCHMARK(VolumeStrokeOverFourMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return quorvel::bench::RunWithEngine<QCoreApplication>(argc, argv); }
