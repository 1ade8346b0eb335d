/*
 * Allocates and frees FFmpeg sample planes, keeping the capacity at zero whenever no buffer is
 * held.
 */
#include "media/codec/sample_buffer.h"

#include "media/codec/ffmpeg_library.h"

namespace media {

bool SampleBuffer::Reserve(int channels, int samples, int sampleFormat) {
  if (data && samplesPerChannel >= samples) return true;
  Free();
  if (FFmpeg().av_samples_alloc_array_and_samples(&data, nullptr, channels, samples,
                                         static_cast<AVSampleFormat>(sampleFormat), 1) < 0) {
    data = nullptr;
    return false;
  }
  samplesPerChannel = samples;
  return true;
}

void SampleBuffer::Free() {
  if (data) {
    // The planes share one block starting at data[0], so it must go before the pointer array.
    // av_freep also nulls data, making a repeated call harmless.
    FFmpeg().av_freep(&data[0]);
    FFmpeg().av_freep(&data);
  }
  samplesPerChannel = 0;
}

}  // namespace media
