// Quantize and paste of large note sets on the real piano roll, before painting;
// the first paste of a fresh process into a shown roll after it is set up, until
// the view has painted it (target under 30 ms), beside the paste call alone.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QUndoStack>

#include "../support/fresh_process_bench.h"
#include "../support/frame_times.h"
#include "../support/offscreen_bench_main.h"
#include "../support/paint_watch.h"
#include "models/service/piano_module_service.h"
#include "models/service/undo_module_service.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/clipboard/qv_clip_board.h"
#include "view/edit/audio/audio_control.h"
#include "view/piano/piano_area.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_widget.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// A piano area over a 120 bpm 4/4 work showing `count` quarter notes, each 7
// ticks off the 120-tick grid, all selected, in a pattern with room for as
// many again.
struct Roll {
    explicit Roll(int count, bool shown = false) {
        work = std::make_shared<Work>();
        work->AddTempo(0, 120.0f);
        work->AddBeat(0, 4, 4);
        work->set_piano_cells(16);
        // The song reaches past its pattern, as the track view keeps it: the
        // roll's scene ends with the song, and notes pasted past its end would
        // lie outside the scene's index.
        work->set_duration(count * 480 * 2 + 1920);
        static int next_id = 9950;
        Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, work);
        track = std::make_shared<SingTrack>();
        pattern = std::make_shared<SingPattern>(0, count * 480 * 2 + 480);
        for (int i = 0; i < count; ++i) {
            auto note = std::make_shared<Note>(i * 480 + 7, 470, 60);
            note->set_lyric(QStringLiteral("啦"));
            pattern->AddNote(note);
        }
        track->AddPattern(pattern);
        work->AddTrack(track);
        QObject::connect(Singleton<UndoModuleService>::Instance(), &UndoModuleService::PushCommand, &stack,
                         &QUndoStack::push);
        area = std::make_unique<PianoArea>();
        area->InitView();
        area->InitData();
        if (shown) {
            area->resize(1920, 1080);
            area->show();
            Settle();
        } else {
            area->resize(1200, 700);
        }
        emit Singleton<PianoModuleService>::Instance()->SwitchPattern(track, pattern);
        area->controller()->SelectAllNotes();
        Settle();
    }
    // What the event loop does between two edits of the user (the scene
    // polishes new items), left out of the timings.
    static void Settle() { QCoreApplication::processEvents(); }
    std::shared_ptr<Work> work;
    std::shared_ptr<SingTrack> track;
    std::shared_ptr<SingPattern> pattern;
    QUndoStack stack;
    std::unique_ptr<PianoArea> area;
};

void BM_QuantizeThousandSelectedNotes(benchmark::State& state) {
    Roll roll(1000);
    for (auto _ : state) {
        roll.area->controller()->QuanTizeSelectedNotes();
        state.PauseTiming();
        roll.stack.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuantizeThousandSelectedNotes)->Unit(benchmark::kMillisecond);

void BM_QuantizeUndoRedo(benchmark::State& state) {
    Roll roll(1000);
    roll.area->controller()->QuanTizeSelectedNotes();
    for (auto _ : state) {
        roll.stack.undo();
        roll.stack.redo();
    }
}
BENCHMARK(BM_QuantizeUndoRedo)->Unit(benchmark::kMillisecond);

// All notes of the roll copied, the playhead at the end of the last one.
struct PasteRoll : Roll {
    explicit PasteRoll(bool shown = false) : Roll(5000, shown), controller(area->controller()) {
        controller->CopySelectedNotes();
        Singleton<AudioControl>::Instance()->SetPlayPosition(work->TickToTime(5000 * 480), true);
    }
    void Paste() { controller->PasteClipboardNotes(false); }
    PianoState* controller;
};

void BM_PasteFiveThousandNotes(benchmark::State& state) {
    PasteRoll roll;
    for (auto _ : state) {
        roll.Paste();
        state.PauseTiming();
        Roll::Settle();
        roll.stack.undo();
        Roll::Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteFiveThousandNotes)->Unit(benchmark::kMillisecond);

void BM_UndoPasteOfFiveThousandNotes(benchmark::State& state) {
    PasteRoll roll;
    for (auto _ : state) {
        state.PauseTiming();
        roll.Paste();
        Roll::Settle();
        state.ResumeTiming();
        roll.stack.undo();
        state.PauseTiming();
        Roll::Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoPasteOfFiveThousandNotes)->Unit(benchmark::kMillisecond);

// The first paste after a shown roll is set up, as the first thing of a fresh
// process, until the view has painted it: what a user waits for the first time.
// The anchor is the paste call within it.
void BM_FirstPasteAfterSetUp(benchmark::State& state) {
    PasteRoll roll(true);
    Roll::Settle();
    bench::PaintWatch watch(roll.area->controller()->view()->viewport());
    double call_ms = 0.0;
    for (auto _ : state) {
        call_ms = bench::MillisecondsOf([&] { roll.Paste(); });
        if (!watch.UntilPainted()) {
            state.SkipWithError("the paste was never painted");
        }
    }
    state.counters["paste_call_ms"] = call_ms;
}

constexpr bench::FreshProcessBenchmark kFreshPaste{"QUORVEL_BENCH_FRESH_PASTE", "BM_FirstPasteAfterSetUp"};

void BM_FirstPasteOfAFreshProcess(benchmark::State& state) {
    kFreshPaste.Measure(state);
    const double call_ms = state.counters["paste_call_ms"];
    const double until_painted_ms = state.counters["child_real_ms"];
    state.counters["ratio"] = call_ms > 0.0 ? until_painted_ms / call_ms : 0.0;
}
BENCHMARK(BM_FirstPasteOfAFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
    quorvel::kFreshPaste.RegisterIfChild(quorvel::BM_FirstPasteAfterSetUp);
    return quorvel::bench::RunOffscreen(argc, argv);
}
