/*
 * Declares the undoable change of a track's solo and mute, carried as one record so that a single
 * step restores both.
 */
#pragma once

#include "view/undo/command/track/track_value_cmd.h"

namespace quorvel {

struct SoloMute {
    bool solo = false;
    bool mute = false;
};

// The track's solo and mute; the piano roll shows the solo too.
class TrackSoloMuteCmd : public TrackValueCmd<SoloMute> {
public:
    TrackSoloMuteCmd(TrackStateInterface* controller, std::shared_ptr<Track> track)
        : TrackValueCmd(controller, std::move(track), nullptr) {}

    using TrackValueCmd::SetNewValues;
    using TrackValueCmd::SetOldValues;
    // Declaring this overload would hide the inherited one it calls, hence the using lines above;
    // both flags must be given, even if one is unchanged.
    void SetNewValues(bool solo, bool mute) { SetNewValues(SoloMute{solo, mute}); }
    void SetOldValues(bool solo, bool mute) { SetOldValues(SoloMute{solo, mute}); }

protected:
    void Apply(const SoloMute& value) override;
    QString TextFor(const SoloMute&) const override { return QStringLiteral("设置独奏或静音"); }
};

}  // namespace quorvel
