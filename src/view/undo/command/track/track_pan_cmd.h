/*
 * Declares the undoable pan change of a track, which neither stops renders nor pauses playback.
 */
#pragma once

#include "view/undo/command/track/mixer_value.h"
#include "view/undo/command/track/track_value_cmd.h"

namespace quorvel {

// The track's pan.
class TrackPanCmd : public TrackValueCmd<float> {
public:
    TrackPanCmd(TrackStateInterface* controller, std::shared_ptr<Track> track)
        : TrackValueCmd(controller, std::move(track), nullptr) {}

protected:
    void Apply(const float& pan) override;
    // Rounds to one decimal: 0.26 reads "0.3", and -0.04 reads "0".
    QString TextFor(const float& pan) const override { return QStringLiteral("设置声相：") + MixerCommandNumber(pan); }
};

}  // namespace quorvel
