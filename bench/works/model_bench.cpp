#include <benchmark/benchmark.h>

#include <memory>

#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// A work with n tempos one bar apart, n time signatures and n keys one bar apart.
std::shared_ptr<Work> ListWork(int n) {
    auto work = std::make_shared<Work>();
    const int signature_numerators[] = {4, 3, 6, 5};
    for (int i = 0; i < n; ++i) {
        work->AddTempo(i * 1920, 90.0f + (i % 60));
        work->AddBeat(i * 2, signature_numerators[i % 4], i % 2 == 0 ? 4 : 8);
        work->AddTone(i * 2, i % 2 == 0 ? QStringLiteral("C大调") : QStringLiteral("E小调"));
    }
    return work;
}

// Spreads the lookups over the whole song so that every entry is hit.
int SongEndTick(int n) {
    return n * 1920 + 1920;
}

void BM_TickToTime(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto work = ListWork(n);
    const int end = SongEndTick(n);
    int tick = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(work->TickToTime(tick));
        tick = (tick + 7919) % end;
    }
}
BENCHMARK(BM_TickToTime)->Arg(1)->Arg(100)->Arg(1000);

void BM_TimeToTick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto work = ListWork(n);
    const double end = work->TickToTime(SongEndTick(n));
    double seconds = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(work->TimeToTick(seconds));
        seconds += 3.7;
        if (seconds > end) {
            seconds -= end;
        }
    }
}
BENCHMARK(BM_TimeToTick)->Arg(1)->Arg(100)->Arg(1000);

void BM_TickToBar(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto work = ListWork(n);
    const int end = work->BarToTick(n * 2 + 2);
    int tick = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(work->TickToBar(tick));
        tick = (tick + 7919) % end;
    }
}
BENCHMARK(BM_TickToBar)->Arg(1)->Arg(100)->Arg(1000);

void BM_ToneAt(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto work = ListWork(n);
    const int end = work->BarToTick(n * 2 + 2);
    int tick = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(work->ToneAt(tick));
        tick = (tick + 7919) % end;
    }
}
BENCHMARK(BM_ToneAt)->Arg(1)->Arg(100)->Arg(1000);

// The plain scan the conversions fall back to after an entry was edited through
// its own setter and before the list is sorted again.
void BM_TickToBarAfterDirectEdit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto work = ListWork(n);
    work->GetBeat(0)->set_numerator(4);
    const int end = work->BarToTick(n * 2 + 2);
    int tick = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(work->TickToBar(tick));
        tick = (tick + 7919) % end;
    }
}
BENCHMARK(BM_TickToBarAfterDirectEdit)->Arg(1)->Arg(100)->Arg(1000);

// The model work of one edit: revalidating and re-breathing every note of a song
// with 8 singing tracks of 2,000 notes each.
void BM_ValidateAndBreaths(benchmark::State& state) {
    Work work;
    work.AddTempo(0, 120.0f);
    work.AddTempo(96000, 100.0f);
    work.AddBeat(0, 4, 4);
    work.AddTone(0, QStringLiteral("-"));
    constexpr int kTracks = 8;
    constexpr int kNotes = 2000;
    for (int t = 0; t < kTracks; ++t) {
        auto track = std::make_shared<SingTrack>(QString(), QStringLiteral("singer"));
        auto pattern = std::make_shared<SingPattern>(0, kNotes * 480);
        for (int i = 0; i < kNotes; ++i) {
            // Every fourth note leaves a gap that earns a breath.
            pattern->AddNote(std::make_shared<Note>(i * 480, i % 4 == 0 ? 240 : 480, 48 + (i % 24)));
        }
        track->AddPattern(pattern);
        work.AddTrack(track);
    }
    for (auto _ : state) {
        work.ValidateAllNotes();
        work.UpdateAutoBreaths();
    }
    state.SetItemsProcessed(state.iterations() * kTracks * kNotes);
}
BENCHMARK(BM_ValidateAndBreaths)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
