#pragma once

namespace quorvel {

// Rendering progress of one stretch of a singing pattern, drawn on the clip.
// Times are seconds from the time of the pattern's real_pos.
struct FragmentSpan {
    double start_time = 0.0;
    double end_time = 0.0;
    bool done = false;
};

}  // namespace quorvel
