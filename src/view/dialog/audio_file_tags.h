#pragma once

#include <map>
#include <string>
#include <vector>

namespace quorvel {

// Text tags written into exported audio files once the engine has closed them.
// Paths, keys and values are UTF-8. The container is chosen by the extension
// alone, so a file whose content does not match its name is refused.
using AudioFileTags = std::map<std::string, std::string>;

// Every pair into every file, in order, in the tag kind of the export format of
// the file's extension; a path listed twice keeps its last result. An extension
// of no export format (mp3, m4a, wav) prints "Unsupported file type: <ext>" on
// the standard error stream and gives false.
std::map<std::string, bool> WriteAudioFileTags(const std::vector<std::string>& paths, const AudioFileTags& tags);

// The text after the last "." lower-cased; empty without a ".".
std::string FileExtensionLower(const std::string& path);

// Adds one ID3v2 frame per pair (a user text frame for a key that is no standard
// property), keeping the frames already there.
bool WriteMp3Tags(const std::string& path, const AudioFileTags& tags);
// Sets the freeform item "----:com.apple.iTunes:<key>", replacing one of that name.
bool WriteM4aTags(const std::string& path, const AudioFileTags& tags);
// Appends each value to the file's property of that key.
bool WriteWavTags(const std::string& path, const AudioFileTags& tags);

}  // namespace quorvel
