// The guide playback step of MIDI recording, which runs at every playhead
// update of a take: 30 singing tracks of 3,000 valid notes each.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

#include "../support/offscreen_bench_main.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/piano/midi_input_op.h"
#include "view/piano/piano_state.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr int kTracks = 30;
constexpr int kNotes = 3000;
constexpr int kNoteTicks = 240;

std::shared_ptr<Work> MakeWork() {
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    work->AddBeat(0, 4, 4);
    for (int t = 0; t < kTracks; ++t) {
        auto track = std::make_shared<SingTrack>(QStringLiteral("#4E7985"), QStringLiteral("s"));
        track->set_audio_track_id(100 + t);
        auto pattern = std::make_shared<SingPattern>(0, kNotes * kNoteTicks);
        for (int n = 0; n < kNotes; ++n) {
            auto note = std::make_shared<Note>(n * kNoteTicks, kNoteTicks - 20, 60);
            note->set_validate_state(Note::kValid);
            pattern->AddNote(note);
        }
        track->AddPattern(pattern);
        work->AddTrack(track);
    }
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(9200, work);
    return work;
}

// The playhead sweeps the song, so the scan's length varies as in a take.
void PlayBackTimeOverThirtyTracks(benchmark::State& bench) {
    const std::shared_ptr<Work> work = MakeWork();
    PianoState state;
    MidiInputOp* op = state.midi_input();
    op->SetNoteSender([](int, int, bool) {});
    AudioControl* control = Singleton<AudioControl>::Instance();
    const double song_seconds = work->TickToTime(kNotes * kNoteTicks);
    double seconds = 0.0;
    for (auto _ : bench) {
        seconds += 0.011;
        if (seconds > song_seconds) {
            seconds = 0.0;
            op->ClearNoteState();
        }
        control->UpdatePosition(seconds);
        op->PlayBackTime();
    }
}
BENCHMARK(PlayBackTimeOverThirtyTracks)->Unit(benchmark::kMicrosecond);

// The worst case: the playhead at the last notes, so every note is looked at.
void PlayBackTimeAtTheSongsEnd(benchmark::State& bench) {
    const std::shared_ptr<Work> work = MakeWork();
    PianoState state;
    MidiInputOp* op = state.midi_input();
    op->SetNoteSender([](int, int, bool) {});
    Singleton<AudioControl>::Instance()->UpdatePosition(work->TickToTime(kNotes * kNoteTicks - 100));
    for (auto _ : bench) {
        op->PlayBackTime();
        op->ClearNoteState();
    }
}
BENCHMARK(PlayBackTimeAtTheSongsEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) { return quorvel::bench::RunOffscreen(argc, argv); }
