#pragma once

#include <vector>

namespace quorvel {

// Runs of set volume values of a singing pattern, sampled every 10 ms, for the
// audio engine's volume automation. start_offsets are in 10 ms units from the
// time of the pattern's real_pos; both vectors have one entry per run.
struct AudioFragment {
    std::vector<std::vector<float>> volumes;
    std::vector<int> start_offsets;
};

}  // namespace quorvel
