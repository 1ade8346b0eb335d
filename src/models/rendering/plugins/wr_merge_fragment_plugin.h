#pragma once

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

class AudioEngineLink;
class SongModelLink;

// Carries the replies of a changed pattern's previous fragments over to its new
// ones wherever their inputs did not change, and retracts the rest from the
// song model and the audio engine. Either link may be null (nothing to retract).
class WRMergeFragmentPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_merge_fragment_plugin";
    WRMergeFragmentPlugin(AudioEngineLink* engine, SongModelLink* model);

    void MergeFragment(const PatternID& pattern, FragmentTable& table, const FragmentList& new_fragments);

    // The sample rate the fragment ids are computed with, so ids stored by the
    // handlers compare equal to the ones worked out here.
    int IdSampleRate() const;

    void DropFragmentAddition(FragmentFeature& fragment);
    void DropFragmentWave(FragmentFeature& fragment);

private:
    AudioEngineLink* engine_;
    SongModelLink* model_;
};

}  // namespace quorvel
