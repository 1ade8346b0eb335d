#pragma once

#include <memory>

#include "ai/engine/fragment_feature.h"
#include "fastspeech_singing_v3.pb.h"

namespace quorvel {

// Builders of the four synthesis requests of one fragment and the merges of the
// replies already received (and of the user's curves) into the later ones. They
// fill the request passed in, read the fragment's reply slots and never change
// the fragment. Each returns one of these codes; a builder returns the first
// non-zero code of its steps.
enum SynthResult {
    kSynthOk = 0,
    kSynthMissingMetadataReply = 1,  // the rap or base reply a merge needs
    kSynthMissingAdditionReply = 2,
    // A rap or base reply whose phones cannot be read, or too few for the
    // fragment's syllables; the request must not be sent.
    kSynthBadMetadataReply = 3,
};

// Every per-frame array sent, and every frameCount, has this many values.
int SentFrameCount(const FragmentFeature& fragment);

int FillScoreFragment(std::shared_ptr<FragmentFeature> fragment, QV::Singing::Fragment& score_fragment);

int CreateBaseMetadataRequest(QV::Singing::SingingBaseMetadataRequest& request,
                              const std::shared_ptr<FragmentFeature>& fragment);
int CreateRapBaseMetadataRequest(QV::Singing::RapMetadataRequest& request,
                                 const std::shared_ptr<FragmentFeature>& fragment);
int CreateAdditionMetadataRequest(QV::Singing::SingingAdditionMetadataRequest& request,
                                  const std::shared_ptr<FragmentFeature>& fragment);
int CreateSingingRequest(QV::Singing::SingingRequest& request, const std::shared_ptr<FragmentFeature>& fragment);

// The predicted phones with the syllables' consonant lengths applied, into
// whichever target is given (callers give exactly one).
int ConsonantMerge(const std::shared_ptr<FragmentFeature>& fragment, QV::Singing::ParameterForMetadata* metadata,
                   QV::Singing::SingingParameter* singing);
// The predicted pitch with the user's pitch curve over it: f0 of the metadata
// target, or logF0 and oriF0 of the singing target when no metadata target is given.
int MergePitch(const std::shared_ptr<FragmentFeature>& fragment, QV::Singing::ParameterForMetadata* metadata,
               QV::Singing::SingingParameter* singing);
int MergeBreath(const std::shared_ptr<FragmentFeature>& fragment, QV::Singing::SingingParameter& singing);
// The predicted energy with the user's energy curve over it.
int MergeEnergyValue(const std::shared_ptr<FragmentFeature>& fragment, QV::Singing::SingingParameter& singing);

}  // namespace quorvel
