#pragma once

#include <cstdint>

#include "media/codec/data_source.h"

namespace audio {

// The whole of one decoded file. Owns `data` (C allocator).
class FileDataSource : public DataSource {
 public:
  FileDataSource(float* data, int64_t size, AudioFormat format);
  ~FileDataSource() override;
  FileDataSource(const FileDataSource&) = delete;
  FileDataSource& operator=(const FileDataSource&) = delete;

  int64_t getSize() override { return size; }
  AudioFormat getFormat() override { return format; }
  float* getData() override { return data; }

 private:
  float* data = nullptr;
  int64_t size = 0;
  AudioFormat format;
};

}  // namespace audio
