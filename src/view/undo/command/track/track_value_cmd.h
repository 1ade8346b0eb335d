#pragma once

#include <memory>

#include "view/undo/command/track_state_interface.h"
#include "view/undo/command/value_undo_cmd.h"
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
class TrackValueCmd : public ValueUndoCmd<Value> {
public:
    TrackStateInterface* controller() const { return controller_; }
    const std::shared_ptr<Track>& track() const { return track_; }

protected:
    TrackValueCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, QUndoCommand* parent,
                  bool need_reset_ai = false, bool need_reset_play = false)
        : ValueUndoCmd<Value>(parent, need_reset_ai, need_reset_play),
          controller_(controller),
          track_(std::move(track)) {}

    void NotifyParamsUpdate() const {
        if (controller_ != nullptr) {
            emit controller_->SnTrackParamsUpdate(track_);
        }
    }
    void RepaintScene() const {
        if (controller_ != nullptr) {
            controller_->RepaintScene();
        }
    }

private:
    TrackStateInterface* controller_;
    std::shared_ptr<Track> track_;
};

}  // namespace quorvel
