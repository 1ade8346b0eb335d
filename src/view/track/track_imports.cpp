/*
 * Forwards each import unchanged to the matching TrackState handler, so that callers depend only
 * on the TrackImports interface. The state pointer is not owned and has to outlive this object.
 */
#include "view/track/track_imports.h"

#include "view/track/track_state.h"

namespace quorvel {

void StateImports::ImportMidi(const QString& path, std::shared_ptr<SingTrack> track, int tick, bool is_material,
                              const QString& title) {
    state_->HandleMidiImport(path, std::move(track), tick, is_material, title);
}

void StateImports::ImportAudio(const QString& path, std::shared_ptr<AudioTrack> track, int tick, bool is_material,
                               float material_bpm) {
    state_->HandleAudioImport(path, std::move(track), tick, is_material, material_bpm);
}

void StateImports::ImportVoiceToMidi(const QString& midi_path, const float* pitch_list, int size,
                                     const float* consonant_list, int consonant_size,
                                     std::shared_ptr<AudioPattern> audio_pattern) {
    // The lists are passed on as bare pointers with their sizes, not copied here, so the caller
    // keeps them alive during the call.
    state_->HandleA2MMid(midi_path, pitch_list, size, consonant_list, consonant_size, std::move(audio_pattern));
}

}  // namespace quorvel
