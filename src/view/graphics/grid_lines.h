#pragma once

#include <memory>
#include <vector>

namespace quorvel {

class Beat;
class Work;

// One line of the time grid that the scene's background and the ruler draw.
struct GridLine {
    enum Kind { kBar, kBeat, kGrid };
    int tick;
    Kind kind;
    // A bar line's place among its span's bar lines, counted from the span's
    // start: where labels go on every n-th of them, they stay put in a scroll.
    long long bar_line = 0;
};

// The snapping cell under a time signature: one beat unit in the track view, the
// work's grid division (piano cells, triplets) in the piano roll.
int GridCellTicks(const Work& work, const std::shared_ptr<Beat>& beat, bool track_view);

// The step between drawn lines: the finest of the cell, the beat and the bar
// multiples that is at least 20 px wide.
long long GridStepTicks(int beat_ticks, int bar_ticks, int cell_ticks, double pixels_per_tick);

// The lines to draw between two ticks at a zoom, for each time-signature span in
// turn: one bar of margin on the left, at least two bars in all, each line
// classified as bar, beat or grid line by its place within its span's bars.
std::vector<GridLine> GridLinesBetween(const Work& work, bool track_view, double pixels_per_tick, int left_tick,
                                       int right_tick);

}  // namespace quorvel
