#pragma once

#include "models/rendering/plugins/song_model_link.h"

namespace quorvel {

// The pipeline's view of the song model: the rendered-curve caches of the work
// the editor has current. Safe from the rendering threads, since the caches take
// their own lock; with no current work every call does nothing.
class CurrentWorkModelLink : public SongModelLink {
public:
    CurrentWorkModelLink() = default;

    void ApplyBaseReply(const FragmentFeature& fragment) override;
    void ApplyAdditionReply(const FragmentFeature& fragment) override;
    void ClearFragmentPitchTail(const FragmentFeature& fragment) override;
    void ClearFragmentEnergyTail(const FragmentFeature& fragment) override;
};

}  // namespace quorvel
