#pragma once

#include <cstdint>

#include "media/codec/audio_format.h"

namespace audio {

// A decoded block of interleaved float audio.
class DataSource {
 public:
  virtual ~DataSource() = default;
  // Samples counting every channel (frames x channels).
  virtual int64_t getSize() = 0;
  virtual AudioFormat getFormat() = 0;
  virtual float* getData() = 0;
};

}  // namespace audio
