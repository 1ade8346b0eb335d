/*
 * Offers BuildQuantifiedScore as a rendering plugin; both pointers go in as given, with no check
 * or state added here.
 */
#include "models/rendering/plugins/wr_quantified_plugin.h"

#include "ai/engine/score_util.h"

namespace quorvel {

std::shared_ptr<QuantifiedScore> WRQuantifiedPlugin::Quantified(const std::shared_ptr<Work>& work,
                                                                const std::shared_ptr<Pattern>& pattern) const {
    return BuildQuantifiedScore(work, pattern);
}

}  // namespace quorvel
