/*
 * Maps an export path's extension, through the codec table, to an encoder sample format and to
 * whether a bit rate applies.
 */
#include "audio/node/export_format.h"

#include "media/codec/export_formats.h"

namespace audio {

namespace {

const media::ExportFormat* FormatOf(const std::string& path) {
    // The last dot counts: "a.b.wav" gives "wav". A path without a dot is looked up whole.
    const size_t dot = path.rfind('.');
    return media::ExportFormatOfExtension(dot == std::string::npos ? path : path.substr(dot + 1));
}

}  // namespace

int ExportSampleFormat(const std::string& path, int channels, int bits) {
    const media::ExportFormat* format = FormatOf(path);
    if (format == nullptr) {
        return -1;
    }
    if (format->codec == media::ExportCodec::kPcm) {
        switch (bits) {
            case 16: return 1;
            case 24: return 2;
            case 32: return 3;
            default: return -1;
        }
    }
    // The bits argument plays no part here; mono gets packed float (3), other channel counts
    // planar float (8).
    return channels == 1 ? 3 : 8;
}

bool ExportTakesBitRate(const std::string& path) {
    const media::ExportFormat* format = FormatOf(path);
    return format != nullptr && format->takesBitRate();
}

}  // namespace audio
