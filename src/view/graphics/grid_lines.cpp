#include "view/graphics/grid_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "works/bean/work.h"

namespace quorvel {

namespace {

constexpr double kMinStepPixels = 20.0;

long long ClampTick(long long tick) {
    return std::clamp<long long>(tick, 0, std::numeric_limits<int>::max());
}

// Position of the entry in the work's list, or 0 when the work has no list.
int EntryIndex(const Work& work, long long tick) {
    return std::max(0, work.IndexOfBeat(work.GetBeatAtTick(static_cast<int>(ClampTick(tick)))));
}

}  // namespace

int GridCellTicks(const Work& work, const std::shared_ptr<Beat>& beat, bool track_view) {
    return track_view ? Work::BeatUnitTicks(beat) : work.GridTicks(beat);
}

long long GridStepTicks(int beat_ticks, int bar_ticks, int cell_ticks, double pixels_per_tick) {
    const long long beat = std::max(1, beat_ticks);
    const long long bar = std::max(1, bar_ticks);
    const long long cell = std::max(1, cell_ticks);
    const auto wide = [pixels_per_tick](long long step) {
        return static_cast<double>(step) * pixels_per_tick >= kMinStepPixels;
    };
    long long step = std::gcd(beat, cell);
    for (long long k = 2; !wide(step) && step < beat; ++k) {
        step = std::gcd(beat, k * cell);
    }
    for (long long k = 2; !wide(step) && step < bar; ++k) {
        step = std::gcd(bar, k * beat);
    }
    if (!wide(step)) {
        // Whole bars from here on: the first multiple of at least two that is wide
        // enough, found at once rather than by counting up at a far zoom.
        long long k = std::max<long long>(2, static_cast<long long>(std::ceil(kMinStepPixels / (bar * pixels_per_tick))));
        while (!wide(k * bar)) {
            ++k;
        }
        step = k * bar;
    }
    return step;
}

std::vector<GridLine> GridLinesBetween(const Work& work, bool track_view, double pixels_per_tick, int left_tick,
                                       int right_tick) {
    std::vector<GridLine> lines;
    if (!(pixels_per_tick > 0.0) || !std::isfinite(pixels_per_tick)) {
        return lines;
    }
    long long start = work.BarToTick(std::max(0, work.TickToBar(left_tick)));
    start = std::max<long long>(0, start - Work::BarTicks(work.GetBeatAtTick(static_cast<int>(start))));
    long long right = right_tick;
    const long long start_bar = std::max(1, Work::BarTicks(work.GetBeatAtTick(static_cast<int>(start))));
    if (right - start < start_bar) {
        right = start + 2 * start_bar;
    }

    const int first = EntryIndex(work, start);
    const int last = std::max(first, EntryIndex(work, right));
    for (int i = first; i <= last; ++i) {
        const std::shared_ptr<Beat> beat = work.GetBeat(i);
        const long long entry_start = work.BeatStartTick(beat);
        const long long span_end = i + 1 < work.beat_count() ? work.BeatStartTick(work.GetBeat(i + 1)) : work.duration();
        const long long beat_ticks = std::max(1, Work::BeatUnitTicks(beat));
        const long long bar_ticks = std::max(1, Work::BarTicks(beat));
        const long long cell_ticks = std::max(1, GridCellTicks(work, beat, track_view));
        const long long step = GridStepTicks(static_cast<int>(beat_ticks), static_cast<int>(bar_ticks),
                                             static_cast<int>(cell_ticks), pixels_per_tick);
        // Bar lines fall on the multiples of both the step and the bar.
        const long long bar_line_ticks = std::lcm(step, bar_ticks);
        // The walk from the span's start, begun at its first step at or after the
        // margin rather than counted up to it.
        long long tick = entry_start;
        if (tick < start) {
            tick += (start - entry_start + step - 1) / step * step;
        }
        for (; tick < span_end && tick <= right; tick += step) {
            // Classified within the span's own bars, so a margin that begins inside a
            // bar of an earlier signature never draws a bar line mid-bar.
            const long long offset = tick - entry_start;
            GridLine::Kind kind;
            if (offset % bar_ticks == 0) {
                kind = GridLine::kBar;
            } else if (offset % beat_ticks == 0) {
                kind = GridLine::kBeat;
            } else if (offset % cell_ticks == 0) {
                kind = GridLine::kGrid;
            } else {
                continue;
            }
            lines.push_back({static_cast<int>(tick), kind, kind == GridLine::kBar ? offset / bar_line_ticks : 0});
        }
    }
    return lines;
}

}  // namespace quorvel
