#include "media/codec/temporary_path.h"

#include <filesystem>
#include <system_error>

namespace media {

std::string TemporaryPathFor(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  // A file of the user's may already carry the plain name; never write over it.
  std::string candidate = folder + "tmp_" + name;
  std::error_code error;
  for (int attempt = 1; std::filesystem::exists(std::filesystem::u8path(candidate), error) && attempt < 1000;
       ++attempt) {
    candidate = folder + "tmp_" + std::to_string(attempt) + "_" + name;
  }
  return candidate;
}

}  // namespace media
