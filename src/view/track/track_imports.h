#pragma once

#include <QString>

#include <memory>

namespace quorvel {

class AudioPattern;
class AudioTrack;
class SingTrack;
class TrackState;

// Where the track view frame hands what other modules deliver for the track
// list: materials from the material library and the results of server jobs.
// The imports themselves belong to the controller (TrackState::HandleMidiImport,
// HandleAudioImport, HandleA2MMid); tests put a recording sink in.
class TrackImports {
public:
    virtual ~TrackImports() = default;

    virtual void ImportMidi(const QString& path, std::shared_ptr<SingTrack> track, int tick, bool is_material,
                            const QString& title) = 0;
    virtual void ImportAudio(const QString& path, std::shared_ptr<AudioTrack> track, int tick, bool is_material,
                             float material_bpm) = 0;
    virtual void ImportVoiceToMidi(const QString& midi_path, const float* pitch_list, int size,
                                   const float* consonant_list, int consonant_size,
                                   std::shared_ptr<AudioPattern> audio_pattern) = 0;
};

// The controller's own imports.
class StateImports : public TrackImports {
public:
    explicit StateImports(TrackState* state) : state_(state) {}

    void ImportMidi(const QString& path, std::shared_ptr<SingTrack> track, int tick, bool is_material,
                    const QString& title) override;
    void ImportAudio(const QString& path, std::shared_ptr<AudioTrack> track, int tick, bool is_material,
                     float material_bpm) override;
    void ImportVoiceToMidi(const QString& midi_path, const float* pitch_list, int size, const float* consonant_list,
                           int consonant_size, std::shared_ptr<AudioPattern> audio_pattern) override;

private:
    TrackState* state_;
};

}  // namespace quorvel
