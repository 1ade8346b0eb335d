// The controller's slots whose behaviour comes with the imports, the pattern menu
// and the clipboard handlers of the track view; declared now so every caller can
// be wired. Each does nothing yet.
#include "view/track/track_state.h"

namespace quorvel {

void TrackState::ShowContextMenu() {}
void TrackState::MuteSelectedPattern() {}
void TrackState::AudioPatternToneChanged() {}
void TrackState::ManualSpeedTest() {}
void TrackState::PatternRename() {}
void TrackState::ImportAudioForFileSelectDialog(std::shared_ptr<AudioTrack> /*track*/, int /*tick*/) {}
void TrackState::HandleAudioImport(QString /*path*/, std::shared_ptr<AudioTrack> /*track*/, int /*tick*/,
                                   bool /*is_material*/, float /*material_bpm*/) {}
void TrackState::HandleA2MMid(QString /*midi_path*/, const float* /*pitch_list*/, int /*size*/,
                              const float* /*consonant_list*/, int /*consonant_size*/,
                              std::shared_ptr<AudioPattern> /*audio_pattern*/) {}
void TrackState::ImportMidiForFileSelectDialog(std::shared_ptr<SingTrack> /*track*/, int /*tick*/) {}
void TrackState::HandleMidiImport(QString /*path*/, std::shared_ptr<SingTrack> /*track*/, int /*tick*/,
                                  bool /*is_material*/, QString /*title*/) {}
void TrackState::HandleTrackClipOperate(int /*focus*/, int /*operate*/) {}
void TrackState::HandlePatternClipOperate(int /*focus*/, int /*operate*/) {}

}  // namespace quorvel
