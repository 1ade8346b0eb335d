/*
 * Stores a track's pan before notifying the engine, which takes it through the same call as the
 * volume.
 */
#include "view/undo/command/track/track_pan_cmd.h"

#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel {

void TrackPanCmd::Apply(const float& pan) {
    if (track() != nullptr) {
        track()->set_pan(pan);
        Singleton<AudioBridge>::Instance()->ModifyTrackVolume(track());
    }
    NotifyParamsUpdate();
}

}  // namespace quorvel
