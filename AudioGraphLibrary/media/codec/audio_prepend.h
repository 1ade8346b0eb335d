#pragma once

#include <string>
#include <vector>

namespace media {

// Re-encodes the file at inputPath (UTF-8) in its own format so that the clip
// plays first and the file's own audio follows, then puts the result in
// place of the file. The file is replaced only by a complete result; on any
// failure it is left as it was. Reports on the standard error stream.
bool PrependAudio(const std::string& clipPath, const std::string& inputPath);

// PrependAudio for each path in order, going on after failures; true when
// every file succeeded.
bool PrependAudioBatch(const std::string& clipPath, const std::vector<std::string>& inputPaths);

}  // namespace media
