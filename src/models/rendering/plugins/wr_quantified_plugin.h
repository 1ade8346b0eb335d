#pragma once

#include <memory>

#include "ai/engine/quantified_score.h"
#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

class Pattern;
class Work;

// Quantifies a singing pattern into a score of syllables in seconds.
class WRQuantifiedPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_quantified_plugin";
    WRQuantifiedPlugin() : WRPluginInterface(kName) {}

    // Null when the pattern yields no syllable.
    std::shared_ptr<QuantifiedScore> Quantified(const std::shared_ptr<Work>& work,
                                                const std::shared_ptr<Pattern>& pattern) const;
};

}  // namespace quorvel
