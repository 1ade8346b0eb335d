/*
 * Applies a whole reverb record to a singing track, then tells the engine and the header; other
 * kinds of track only get the header update.
 */
#include "view/undo/command/track/track_reverb_cmd.h"

#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel {

TrackReverbCmd::TrackReverbCmd(TrackStateInterface* controller, std::shared_ptr<Track> track)
    : TrackValueCmd(controller, std::move(track), nullptr) {
    setText(QStringLiteral("设置轨道混响"));
}

void TrackReverbCmd::Apply(const ReverbSettings& value) {
    if (SingTrack* sing_track = AsSingTrack(track())) {
        sing_track->set_is_reverb_open(value.on);
        sing_track->set_reverb_type(value.preset);
        sing_track->set_reverb_db(value.level);
        AudioBridge* bridge = Singleton<AudioBridge>::Instance();
        // Comparing old with new, not with the track, makes redo and undo take the same branch:
        // preset 2 to 3 with the switch unchanged goes to ModifyTrackReverb.
        if (old_value().on == new_value().on) {
            bridge->ModifyTrackReverb(track());
        } else {
            bridge->ModifyTrackReverbSwitch(track());
        }
    }
    NotifyParamsUpdate();
}

}  // namespace quorvel
