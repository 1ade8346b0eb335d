#pragma once

#include "view/undo/command/track/track_value_cmd.h"

namespace quorvel {

struct ReverbSettings {
    bool on = false;
    int preset = 0;      // 0..5
    float level = 0.0f;  // dB
};

// The reverb of a singing track: either its switch or, with the switch as it
// was, its preset and level reach the engine.
class TrackReverbCmd : public TrackValueCmd<ReverbSettings> {
public:
    TrackReverbCmd(TrackStateInterface* controller, std::shared_ptr<Track> track);

    using TrackValueCmd::SetNewValues;
    using TrackValueCmd::SetOldValues;
    void SetNewValues(bool on, int preset, float level) { SetNewValues(ReverbSettings{on, preset, level}); }
    void SetOldValues(bool on, int preset, float level) { SetOldValues(ReverbSettings{on, preset, level}); }

protected:
    void Apply(const ReverbSettings& value) override;
};

}  // namespace quorvel
