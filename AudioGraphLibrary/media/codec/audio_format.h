#pragma once

namespace media {

// A sample stream's shape. sampleFormat is FFmpeg's AVSampleFormat number:
// 1 signed 16-bit, 2 signed 32-bit, 3 float (all interleaved), 8 planar float,
// -1 none.
struct AudioFormat {
  int channels = 2;
  int sampleRate = 44100;
  int sampleFormat = 3;
};

inline bool operator==(const AudioFormat& a, const AudioFormat& b) {
  return a.channels == b.channels && a.sampleRate == b.sampleRate &&
         a.sampleFormat == b.sampleFormat;
}
inline bool operator!=(const AudioFormat& a, const AudioFormat& b) { return !(a == b); }

}  // namespace media

namespace audio {
using media::AudioFormat;
}  // namespace audio
