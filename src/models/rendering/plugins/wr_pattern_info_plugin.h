#pragma once

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

class SingPattern;
class Work;

// Records each fragment's span, and the gaps between fragments, on the sing
// pattern so the editor can show what is still being rendered.
class WRPatternInfoPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_pattern_info_plugin";
    WRPatternInfoPlugin() : WRPluginInterface(kName) {}

    // Called per fragment in order; the caller starts previous_end at 0 and
    // gap_counter at 0. `work` gives the pattern's length for the last gap.
    void UpdatePatternInfo(SingPattern& pattern, const FragmentFeature& fragment, double& previous_end,
                           int& gap_counter, bool is_last, const Work* work);
    void FlagFragment(SingPattern& pattern, const FragmentFeature& fragment);
};

}  // namespace quorvel
