#pragma once

#include <functional>
#include <string>
#include <vector>

namespace media {

// Work on the complete result, under its temporary name, before it replaces
// the file (tags, say); false stops the replacement.
using CompletedFileStep = std::function<bool(const std::string& temporaryPath)>;

// Writes the file at inputPath (UTF-8) anew in its own format so that the
// clip plays first and the file's own audio follows (plain PCM is copied, not
// encoded again), runs finish on the result, then puts the result in place
// of the file. The file is replaced only by a complete result, synced to
// disk; on any failure it is left as it was. Reports on the standard error
// stream.
bool PrependAudio(const std::string& clipPath, const std::string& inputPath,
                  const CompletedFileStep& finish = {});

// PrependAudio for each path in order, going on after failures; true when
// every file succeeded.
bool PrependAudioBatch(const std::string& clipPath, const std::vector<std::string>& inputPaths,
                       const CompletedFileStep& finish = {});

}  // namespace media
