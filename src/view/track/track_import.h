#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace quorvel {

class AudioTrack;
class SingTrack;
class TrackImports;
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

// A material added from the material library: type "flow" a MIDI rhythm (refused
// when the work holds all its tracks), "beat" an accompaniment (the audio
// import applies its own track rules); other types are ignored.
void ImportMaterial(TrackImports* imports, const QString& path, const QString& type, const QString& title,
                    float bpm);

}  // namespace quorvel
