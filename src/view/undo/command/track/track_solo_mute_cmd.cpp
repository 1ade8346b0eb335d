/*
 * Writes solo and mute together, then updates the engine, header, scene and piano roll.
 */
#include "view/undo/command/track/track_solo_mute_cmd.h"

#include "models/service/piano_module_service.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"

namespace quorvel {

void TrackSoloMuteCmd::Apply(const SoloMute& value) {
    if (track() != nullptr) {
        track()->set_solo(value.solo);
        track()->set_mute(value.mute);
    }
    // This call names no track, so both flags must already be in the model.
    Singleton<AudioBridge>::Instance()->ModifySoloOrMute();
    NotifyParamsUpdate();
    RepaintScene();
    emit Singleton<PianoModuleService>::Instance()->TrackSoloChanged(track());
}

}  // namespace quorvel
