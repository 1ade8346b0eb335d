/*
 * Chains two steps and keeps no state: the score is split first, then the fragment features are
 * built from the score and its pieces.
 */
#include "models/rendering/plugins/wr_split_plugin.h"

#include "ai/engine/split_util.h"

namespace quorvel {

std::vector<FragmentPtr> WRSplitPlugin::Split(const std::shared_ptr<QuantifiedScore>& score) const {
    return BuildFragmentFeatures(score, SplitQuantifiedScore(score));
}

}  // namespace quorvel
