/*
 * Declares the undoable volume change of a track, whose step text names the new level.
 */
#pragma once

#include "view/undo/command/track/mixer_value.h"
#include "view/undo/command/track/track_value_cmd.h"

namespace quorvel {

// The track's volume in dB.
class TrackVolumeCommand : public TrackValueCmd<float> {
public:
    TrackVolumeCommand(TrackStateInterface* controller, std::shared_ptr<Track> track)
        : TrackValueCmd(controller, std::move(track), nullptr) {}

protected:
    void Apply(const float& volume) override;
    // Set along with the new value, so it stays the same on undo; -3.25 reads "-3.3", as halves
    // round away from zero.
    QString TextFor(const float& volume) const override {
        return QStringLiteral("设置响度：") + MixerCommandNumber(volume);
    }
};

}  // namespace quorvel
