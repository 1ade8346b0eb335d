#pragma once

namespace quorvel {

class FragmentFeature;

// What the pipeline writes into the current work's display caches: predicted
// pitch and energy of delivered fragments, and their retraction.
class SongModelLink {
public:
    virtual ~SongModelLink() = default;

    virtual void ApplyBaseReply(const FragmentFeature& fragment) = 0;
    virtual void ApplyAdditionReply(const FragmentFeature& fragment) = 0;
    virtual void ClearFragmentPitchTail(const FragmentFeature& fragment) = 0;
    virtual void ClearFragmentEnergyTail(const FragmentFeature& fragment) = 0;
};

}  // namespace quorvel
