#pragma once

#include <gflags/gflags_declare.h>

#include <memory>
#include <vector>

#include "ai/engine/fragment_feature.h"
#include "ai/engine/quantified_fragment.h"
#include "ai/engine/quantified_score.h"

DECLARE_double(min_insert_breath_in_sec);

namespace quorvel {

using QuantifiedFragmentList = std::vector<std::shared_ptr<QuantifiedFragment>>;
using FragmentFeatureList = std::vector<std::shared_ptr<FragmentFeature>>;

// Cuts a score into fragments the service renders in one call: at every rest
// longer than 0.99 s, and within longer stretches about every 6.2 s, at a rest
// where one lies close enough, otherwise inside a syllable with a cross-fade.
// Empty for a null score or a score without syllables.
QuantifiedFragmentList SplitQuantifiedScore(const std::shared_ptr<QuantifiedScore>& score);

// Groups are scores with only their syllables and head offset set; the long rests
// between them are dropped.
std::vector<std::shared_ptr<QuantifiedScore>> GroupScoreAtLongRests(const std::shared_ptr<QuantifiedScore>& score);
QuantifiedFragmentList BuildQuantifiedFragments(const std::vector<std::shared_ptr<QuantifiedScore>>& groups);

// One feature per fragment, in order: frames, head silence, breaths where the score
// asks for them, phone ids, tail silence, fonts, curve slice, text and rap timing.
// Stores each fragment's lead-in and takes over its curves.
FragmentFeatureList BuildFragmentFeatures(const std::shared_ptr<QuantifiedScore>& score,
                                          const QuantifiedFragmentList& fragments);

std::shared_ptr<SyllableFeature> MakeSilenceSyllable(int start_frame);
std::shared_ptr<SyllableFeature> MakeBreathSyllable(int start_frame);

}  // namespace quorvel
