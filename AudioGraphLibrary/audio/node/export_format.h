#pragma once

#include <string>

namespace audio {

// The encoder's output sample format for an export path (FFmpeg numbers; -1 for an
// extension or bit depth we do not write). The extension is compared exactly with
// the export formats' (media/codec/export_formats.h).
int ExportSampleFormat(const std::string& path, int channels, int bits);
// The compressed formats (MP3, M4A) take the bits argument as their bit rate.
bool ExportTakesBitRate(const std::string& path);

}  // namespace audio
