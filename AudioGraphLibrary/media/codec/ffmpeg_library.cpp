#include "media/codec/ffmpeg_library.h"

#include <dlfcn.h>
#include <glog/logging.h>

#include <array>
#include <string>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
}

namespace media {

namespace {

// The libraries of the major versions the headers describe, the ones the
// program was built against; avutil first, as the others need it.
constexpr std::array<const char*, 4> kLibraries = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

struct LoadedFFmpeg {
  FFmpegFunctions functions;
  std::string failure;  // empty once every function was found
};

void* FindFunction(const std::array<void*, kLibraries.size()>& handles, const char* name) {
  for (void* handle : handles) {
    if (void* function = dlsym(handle, name)) return function;
  }
  return nullptr;
}

LoadedFFmpeg Open() {
  LoadedFFmpeg loaded;
  std::array<void*, kLibraries.size()> handles{};
  for (size_t i = 0; i < kLibraries.size(); ++i) {
    // Kept open for the program's life: the codecs' state lives in them.
    handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (handles[i] == nullptr) {
      const char* error = dlerror();
      loaded.failure = error != nullptr ? error : kLibraries[i];
      return loaded;
    }
  }
#define QUORVEL_FFMPEG_FIND(name)                                                        \
  loaded.functions.name = reinterpret_cast<decltype(&::name)>(FindFunction(handles, #name)); \
  if (loaded.functions.name == nullptr && loaded.failure.empty()) loaded.failure = "no function " #name;
  QUORVEL_FFMPEG_FUNCTIONS(QUORVEL_FFMPEG_FIND)
#undef QUORVEL_FFMPEG_FIND
  return loaded;
}

const LoadedFFmpeg& Loaded() {
  static const LoadedFFmpeg loaded = Open();
  return loaded;
}

}  // namespace

const FFmpegFunctions& FFmpeg() {
  const LoadedFFmpeg& loaded = Loaded();
  CHECK(loaded.failure.empty()) << "FFmpeg could not be opened: " << loaded.failure;
  return loaded.functions;
}

}  // namespace media
