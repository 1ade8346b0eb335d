/*
 * Holds the fixed table of export formats and looks entries up by index or extension. Both lookups
 * return pointers into that one table, so callers must not free them.
 */
#include "media/codec/export_formats.h"

namespace media {

const std::vector<ExportFormat>& ExportFormats() {
  // Built on the first call and never changed, so pointers into it stay valid.
  static const std::vector<ExportFormat> formats = {
      {"MP3", "mp3", ExportCodec::kMp3, ExportTagKind::kId3v2, {{"192k bps", 192000}}, 0},
      {"AAC", "m4a", ExportCodec::kAac, ExportTagKind::kMp4Freeform,
       {{"128k bps", 128000}, {"192k bps", 192000}}, 0},
      {"WAV", "wav", ExportCodec::kPcm, ExportTagKind::kRiffProperties,
       {{"16 bit", 16}, {"24 bit", 24}, {"32 bit", 32}}, 1},
  };
  return formats;
}

const ExportFormat* ExportFormatAt(int index) {
  const std::vector<ExportFormat>& formats = ExportFormats();
  // With three entries, 2 gives WAV, while -1 and 3 give null.
  return index >= 0 && index < static_cast<int>(formats.size()) ? &formats[index] : nullptr;
}

const ExportFormat* ExportFormatOfExtension(const std::string& extension) {
  for (const ExportFormat& format : ExportFormats()) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

}  // namespace media
