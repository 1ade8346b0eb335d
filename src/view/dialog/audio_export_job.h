#pragma once

#include <QString>

#include <string>
#include <vector>

#include "models/export/export_settings.h"

namespace quorvel {

class Work;

// What the engine is asked to write for one export: the nodes, their files and
// the format, over a stretch of the song in seconds.
struct AudioExportJob {
    std::vector<int> track_ids;
    std::vector<std::string> paths;
    int channels = 1;
    int sample_rate = 44100;
    int value = 0;  // bit rate in bit/s, or bit depth for WAV
    double start = 0.0;
    double duration = 0.0;
};

// A name as one file-name part: separators and control characters become "_", so
// a track name from someone else's project cannot lead outside the chosen folder.
QString ExportFileNamePart(const QString& text);
// `name` as a file name part with `extension` (its dot included) after it, the
// part cut at a character so that the whole, and the engine's temporary name
// for it, fit the file system's 255 bytes: a track named after a long audio
// file got no file at all.
QString ExportFileName(const QString& name, const QString& extension);
// The extension with its dot of the export format at `format_index` (".mp3",
// ".m4a", ".wav"); the first format's for an index outside the list.
QString ExportExtension(int format_index);
// The one file of a merged export.
QString MergedExportPath(const ExportSettings& settings);

// The job of `settings` over `work`: merged onto `master_node_id`, or one file per
// track that is not muted, numbered over all tracks ("#n_<name>_<track>").
AudioExportJob BuildAudioExportJob(const Work& work, const ExportSettings& settings, int master_node_id);

}  // namespace quorvel
