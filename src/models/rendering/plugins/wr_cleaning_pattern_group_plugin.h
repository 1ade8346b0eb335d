#pragma once

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// Drops the fragment groups of patterns that are no longer in the work.
class WRCleaningPatternGroupPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_cleaning_pattern_group_plugin";
    WRCleaningPatternGroupPlugin() : WRPluginInterface(kName) {}

    // A pattern whose identity changed in full counts as gone for its old entry.
    void CleaningPatternGroup(FragmentTable& table, const FragmentTable& current_groups);
};

}  // namespace quorvel
