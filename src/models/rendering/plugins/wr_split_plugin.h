#pragma once

#include <memory>
#include <vector>

#include "ai/engine/quantified_score.h"
#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// Splits a score into the fragment features the service renders in one call.
class WRSplitPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_split_plugin";
    WRSplitPlugin() : WRPluginInterface(kName) {}

    // In order; empty for a null score or one without syllables.
    std::vector<FragmentPtr> Split(const std::shared_ptr<QuantifiedScore>& score) const;
};

}  // namespace quorvel
