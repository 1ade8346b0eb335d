#include "audio/node/export_format.h"

namespace audio {

namespace {

std::string Extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

}  // namespace

int ExportSampleFormat(const std::string& path, int channels, int bits) {
    const std::string extension = Extension(path);
    if (extension == "wav") {
        switch (bits) {
            case 16: return 1;
            case 24: return 2;
            case 32: return 3;
            default: return -1;
        }
    }
    if (ExportTakesBitRate(path)) {
        return channels == 1 ? 3 : 8;
    }
    return -1;
}

bool ExportTakesBitRate(const std::string& path) {
    const std::string extension = Extension(path);
    return extension == "m4a" || extension == "mp3";
}

}  // namespace audio
