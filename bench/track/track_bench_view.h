#pragma once

#include <memory>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel::bench {

// An empty 4/4 work at 120 bpm, made current under an id of its own.
inline std::shared_ptr<Work> NewCurrentWork() {
    auto work = std::make_shared<Work>();
    work->AddTempo(0, 120.0f);
    work->AddBeat(0, 4, 4);
    static int next_id = 9000;
    Singleton<UserWorkCenter>::Instance()->SetCurrentWork(next_id++, work);
    return work;
}

// The large work of the track view's paint benchmarks: 30 singing tracks of ten
// 200-note patterns each (60,000 notes), 40 fragment states a pattern; without
// patterns, the same 30 tracks and length empty (their anchor). Made current.
struct ThirtyTracks {
    static constexpr int kTracks = 30;
    static constexpr int kPatternsPerTrack = 10;
    static constexpr int kNotesPerPattern = 200;
    static constexpr int kNoteTicks = 120;
    static constexpr int kFragmentsPerPattern = 40;
    static constexpr int kPatternTicks = kNotesPerPattern * kNoteTicks;

    static std::shared_ptr<Work> Make(bool with_patterns) {
        auto work = NewCurrentWork();
        work->set_duration(kPatternsPerTrack * kPatternTicks);
        for (int t = 0; t < kTracks; ++t) {
            auto track = std::make_shared<SingTrack>(QStringLiteral("#50B9FA"), QStringLiteral("s"));
            for (int p = 0; with_patterns && p < kPatternsPerTrack; ++p) {
                auto pattern = std::make_shared<SingPattern>(p * kPatternTicks, kPatternTicks);
                for (int n = 0; n < kNotesPerPattern; ++n) {
                    pattern->AddNote(std::make_shared<Note>(n * kNoteTicks, kNoteTicks, 48 + (n * 5 + t) % 24));
                }
                const double seconds = kPatternTicks / 960.0 / kFragmentsPerPattern;
                for (int f = 0; f < kFragmentsPerPattern; ++f) {
                    pattern->SetFragmentState(f, f * seconds, (f + 1) * seconds, f % 2 == 0);
                }
                track->AddPattern(pattern);
            }
            work->AddTrack(track);
        }
        return work;
    }
};

// The track view's controller and widget at full-HD size.
struct TrackView {
    TrackView() : widget(&state) { widget.resize(1920, 1080); }
    TrackState state;
    TrackWidget widget;
};

}  // namespace quorvel::bench
