#pragma once

#include <cstddef>
#include <string>

namespace media {

// How many names beside the file's own are tried, and so the most a temporary
// name adds to the file's name ("tmp_999_"): a file name must leave this much
// room under the file system's limit to be written at all.
inline constexpr int kTemporaryNameAttempts = 1000;
inline constexpr std::size_t kTemporaryNameRoom = 8;

// "tmp_" + the file's name (or "tmp_<n>_" + it, when that name is taken by
// another file), in the file's folder (split at the last "/" or
// "\"). Files are written there and renamed over the target once complete,
// so the target is never left half-written.
std::string TemporaryPathFor(const std::string& path);

// Puts the complete file at temporaryPath in place of targetPath: its content
// reaches the disk first, so that after a crash the target holds either its
// old content or the whole new one. False, with both files left, on failure.
bool ReplaceDurably(const std::string& temporaryPath, const std::string& targetPath);

}  // namespace media
