/*
 * Picks an unused name beside a target file and later moves the finished file over that target.
 * Both paths share a folder, which keeps the rename within one file system.
 */
#include "media/codec/temporary_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace media {

std::string TemporaryPathFor(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  // The folder keeps its separator: "a/b.wav" splits into "a/" and "b.wav", giving "a/tmp_b.wav".
  const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  // A file of the user's may already carry the plain name; never write over it.
  std::string candidate = folder + "tmp_" + name;
  std::error_code error;
  for (int attempt = 1;
       std::filesystem::exists(std::filesystem::u8path(candidate), error) && attempt < kTemporaryNameAttempts;
       ++attempt) {
    candidate = folder + "tmp_" + std::to_string(attempt) + "_" + name;
  }
  return candidate;
}

bool ReplaceDurably(const std::string& temporaryPath, const std::string& targetPath) {
  const int file = ::open(temporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  // Flushes only what the kernel already holds, so the writer must have emptied its own buffers
  // first.
  const bool synced = ::fdatasync(file) == 0;
  ::close(file);
  return synced && std::rename(temporaryPath.c_str(), targetPath.c_str()) == 0;
}

}  // namespace media
