#pragma once

#include <string>

#include "media/codec/ffmpeg_library.h"

namespace media {

// FFmpeg's text for an error code (av_err2str is a C compound literal).
inline std::string FFmpegErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  FFmpeg().av_strerror(error, text, sizeof text);
  return text;
}

}  // namespace media
