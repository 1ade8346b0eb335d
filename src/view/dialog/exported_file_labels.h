#pragma once

#include <string>
#include <vector>

#include "view/dialog/audio_file_tags.h"

namespace quorvel {

// The exported files (UTF-8 paths) that did not take the announcing clip, and
// those that did not take the label tags.
struct ExportLabelFailures {
    std::vector<std::string> clip;
    std::vector<std::string> tags;
};

// The tags into each file as it lies.
ExportLabelFailures TagExportedFiles(const std::vector<std::string>& paths, const AudioFileTags& tags);

// The clip in front of each file and the tags into it, both written into the
// file's temporary copy, which then replaces the file once. A file the clip
// could not be put in front of keeps its content and still gets the tags. Runs
// on a pool thread, on its own copies.
ExportLabelFailures ClipAndTagExportedFiles(const std::string& clip_path, const std::vector<std::string>& paths,
                                            const AudioFileTags& tags);

}  // namespace quorvel
