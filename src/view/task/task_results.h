#pragma once

#include <QString>

#include <functional>
#include <vector>

class QObject;

namespace quorvel {

// What the voice-to-MIDI analysis hands back to the row, by value.
struct VoiceToMidiResult {
    bool ok = false;
    QString midi_path;
    std::vector<float> pitch;
    std::vector<float> consonant_dur;
};

// Reads the downloaded result at `json_path`: "file_midi" (Base64 of a Standard
// MIDI File) is written to `midi_path`; with `import_curves` the "pitch" and
// "consonant_dur" arrays are read as well (a missing array reads as empty). Fails
// when the file cannot be read or parsed, when "file_midi" is missing, not text,
// not Base64 or empty, or when the MIDI file cannot be written.
VoiceToMidiResult ParseVoiceToMidiResult(const QString& json_path, const QString& midi_path, bool import_curves);

// Computes the MD5 of `path` on the global thread pool and calls `done` with it
// on the GUI thread, unless `owner` is gone by then.
void FileMd5OffThread(QObject* owner, const QString& path, std::function<void(const QString& md5)> done);

// "<folder>/<base>_<tag>.<format>", the name a result would like; the download
// takes the first free one of it, " (2)", " (3)", ... before the dot, when it
// ends, so a result never replaces a user's file. The base goes through
// ExportFileNamePart first.
QString ResultPath(const QString& folder, const QString& base, const QString& tag, const QString& format);

}  // namespace quorvel
