#pragma once

#include <string>
#include <vector>

namespace media {

// How a format's samples are coded.
enum class ExportCodec { kMp3, kAac, kPcm };

// The tag block the export dialog writes into a finished file: ID3v2 frames, MP4
// freeform items, or the RIFF file's properties.
enum class ExportTagKind { kId3v2, kMp4Freeform, kRiffProperties };

// One entry of a format's quality list: the dialog's label and the one integer the
// engine gets, a bit rate in bit/s for a compressed format, a bit depth for PCM.
struct ExportOption {
  const char* label;
  int value;
};

// Everything the editor and the engine know of one export format, so the engine's
// writers, the tag writer and the export dialog cannot disagree about it. Plain
// C++, no Qt and no FFmpeg: the editor's layers read it as well as the engine.
struct ExportFormat {
  const char* name;       // the export dialog's text
  const char* extension;  // the file name's, without the dot
  ExportCodec codec;
  ExportTagKind tag_kind;
  std::vector<ExportOption> options;
  int option_on_pick;     // the option the dialog chooses when the format is picked

  bool takesBitRate() const { return codec != ExportCodec::kPcm; }
};

// Every format, in the order the stored export settings number them: 0 MP3, 1 AAC,
// 2 WAV. A new format goes at the end, so stored indexes keep their meaning.
const std::vector<ExportFormat>& ExportFormats();
// Null for an index outside the list.
const ExportFormat* ExportFormatAt(int index);
// The format written under `extension` (no dot, compared exactly); null for none.
const ExportFormat* ExportFormatOfExtension(const std::string& extension);

}  // namespace media
