#pragma once

#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/project/load_limits.h"

#include <memory>

namespace quorvel::testing {

// The largest kind of work the editor lets a user save: 400 bpm, the engine's
// 90 tracks, the first holding one singing pattern of the longest allowed
// length, and all three curves of every pattern set: on every tick, or (much
// cheaper to write and read) on runs at the start, middle and end.
class ExtremeWork {
public:
    static constexpr int kTracks = 90;
    static constexpr int kLongestTicks = static_cast<int>(LoadLimits::kMaxPatternTicks);
    static constexpr int kOtherTicks = 1920;
    static constexpr int kRunTicks = 4000;

    enum class Curves { kEveryTick, kRuns };

    static std::shared_ptr<Work> Make(Curves curves) {
        auto work = std::make_shared<Work>();
        work->AddTempo(0, 400.0f);
        work->AddBeat(0, 4, 4);
        work->AddTone(0, QStringLiteral("-"));
        work->set_duration(kLongestTicks + 1920);
        for (int t = 0; t < kTracks; ++t) {
            const int ticks = t == 0 ? kLongestTicks : kOtherTicks;
            auto pattern = std::make_shared<SingPattern>(QStringLiteral("p"), 0, ticks, 0, ticks);
            for (int start = 0; start + 480 <= ticks && start < 480 * 64; start += 480) {
                pattern->AddNote(std::make_shared<Note>(start, 480, 48 + (start / 480 + t) % 24));
            }
            for (int k = 0; k <= ticks; ++k) {
                if (curves == Curves::kRuns && !InRun(k, ticks)) {
                    continue;
                }
                (*pattern->GetCurve(0))[k] = PitchAt(t, k);
                (*pattern->GetCurve(1))[k] = 0.25f + 0.5f * static_cast<float>(k % 7) / 7.0f;
                (*pattern->GetCurve(2))[k] = 0.5f + static_cast<float>((k + t) % 5) / 5.0f;
            }
            auto track = std::make_shared<SingTrack>();
            track->AddPattern(pattern);
            work->AddTrack(track);
        }
        return work;
    }

    static float PitchAt(int track, int tick) { return 48.0f + static_cast<float>((tick / 97 + track) % 24); }

private:
    static bool InRun(int tick, int ticks) {
        const int middle = ticks / 2;
        return tick < kRunTicks || (tick >= middle && tick < middle + kRunTicks) || tick > ticks - kRunTicks;
    }
};

}  // namespace quorvel::testing
