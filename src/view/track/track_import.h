#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace quorvel {

class AudioTrack;
class SingTrack;
class TrackState;
struct MidiProject;
struct SimpleMidiTrack;

// What a MIDI import keeps until the track choice answers.
struct MidiImportState {
    QList<std::shared_ptr<SimpleMidiTrack>> rows;  // in the order of the parsed patterns
    std::shared_ptr<MidiProject> project;
    std::shared_ptr<SingTrack> target;  // null: the import makes its tracks
    bool is_material = false;
    QString title;
};

// What an audio import keeps until the tempo notice answers.
struct AudioImportState {
    QString path;
    float material_bpm = 120.0f;
    std::shared_ptr<AudioTrack> target;  // null: a new audio track
    int tick = 0;
    double length = 0.0;  // seconds
};

// The track view's receiving end for imports other modules ask for: a material
// added from the material library (type "flow" a MIDI rhythm, "beat" an
// accompaniment), the voice-to-MIDI results and the accompaniments of a vocal
// separation. The frame that hosts the controller connects them once.
void ImportMaterial(TrackState* state, const QString& path, const QString& type, const QString& title, float bpm);
void ConnectTrackImportHooks(TrackState* state);

}  // namespace quorvel
