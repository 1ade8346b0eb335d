#pragma once

#include <QString>

#include "util/midi/smf_sequence.h"

namespace quorvel {

class Work;

// Whether some singing pattern of the current work holds a note; mute and solo
// play no part.
bool HasExportableNotes();
// " name:  lyric=pronunciation …" for every singing pattern with notes, in work
// order: the text the AI-content tag is asked for.
QString JoinAllLyrics();
// Writes the current work's audible singing patterns to `path` as a Standard
// MIDI File, one track per pattern, each carrying `tag_text`; the first track of
// each singing track carries the tempos and time signatures. False when the file
// cannot be written; an existing file is then left as it was.
bool ExportMidiFile(const QString& path, const QString& tag_text);

// The MIDI data ExportMidiFile writes for `work`: an empty track 0 at 480 ticks
// per quarter note, then one track per exported pattern.
SmfSequence BuildMidiExport(const Work& work, const QString& tag_text);

}  // namespace quorvel
