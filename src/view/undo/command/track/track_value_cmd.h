#pragma once

#include "view/undo/command/track_view_value_cmd.h"
#include "works/bean/sing_track.h"
#include "works/bean/track.h"

namespace quorvel {

// The singing track behind a track pointer, or null for any other kind.
inline SingTrack* AsSingTrack(const std::shared_ptr<Track>& track) {
    return track != nullptr && track->type() == Track::kSing ? static_cast<SingTrack*>(track.get()) : nullptr;
}

// A setting of one track from the header or the mixer; the header re-reads the
// track after every apply.
template <typename Value>
class TrackValueCmd : public TrackViewValueCmd<Value, Track> {
public:
    const std::shared_ptr<Track>& track() const { return this->target(); }

protected:
    TrackValueCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, QUndoCommand* parent,
                  bool need_reset_ai = false, bool need_reset_play = false)
        : TrackViewValueCmd<Value, Track>(controller, std::move(track), parent, need_reset_ai, need_reset_play) {}

    void NotifyParamsUpdate() const {
        if (this->controller() != nullptr) {
            emit this->controller()->SnTrackParamsUpdate(track());
        }
    }
};

}  // namespace quorvel
