/*
 * Stores a track's volume and passes the track to the engine; the header is told last, even
 * without a track.
 */
#include "view/undo/command/track/track_volume_command.h"

#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel {

void TrackVolumeCommand::Apply(const float& volume) {
    if (track() != nullptr) {
        track()->set_volume(volume);
        Singleton<AudioBridge>::Instance()->ModifyTrackVolume(track());
    }
    NotifyParamsUpdate();
}

}  // namespace quorvel
