#include "media/codec/temporary_path.h"

namespace media {

std::string TemporaryPathFor(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return "tmp_" + path;
  return path.substr(0, separator + 1) + "tmp_" + path.substr(separator + 1);
}

}  // namespace media
