#pragma once

#include <string>

namespace audio {

// The encoder's output sample format for an export path (FFmpeg numbers; -1 for an
// extension or bit depth we do not write). The extension is compared exactly.
int ExportSampleFormat(const std::string& path, int channels, int bits);
// MP3 and M4A take the bits argument as their bit rate.
bool ExportTakesBitRate(const std::string& path);

}  // namespace audio
