/*
 * Turns an encoded wave into 16-bit samples with positions in samples. The constructor decodes to
 * a temporary float buffer, ramps its ends, then quantises it into a mapping that the destructor
 * releases. When opening, decoding or mapping fails, samples stays null.
 */
#include "audio/ai/fragment.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <sys/mman.h>

#include "media/codec/ffmpeg_audio_decoder.h"

namespace audio {

namespace {

// Short ramps at both ends keep a fragment from clicking where it starts and
// stops; they are separate from the pattern's cross-fades.
constexpr int64_t kEdgeFadeLength = 2048;

int32_t ToSamples(int sampleRate, double seconds) {
  return static_cast<int32_t>(sampleRate * seconds);
}

// The gain runs from 0 upwards at the front and down to 1/2048 on the last sample. Pieces of 2048
// samples or fewer get no ramps; below 4096 the two ramps overlap and multiply.
void ApplyEdgeFades(float* samples, int64_t count) {
  if (count <= kEdgeFadeLength) return;
  for (int64_t i = 0; i < kEdgeFadeLength; ++i) {
    samples[i] *= static_cast<float>(i) / kEdgeFadeLength;
    const int64_t j = count - kEdgeFadeLength + i;
    samples[j] *= static_cast<float>(count - j) / kEdgeFadeLength;
  }
}

}  // namespace

Fragment::Fragment(const void* data, int64_t size, double startSec, double endSec,
                   double fadeInStartSec, double fadeInEndSec, double fadeOutStartSec,
                   double fadeOutEndSec, int sampleRate)
    : start(ToSamples(sampleRate, startSec)),
      fadeInStart(ToSamples(sampleRate, fadeInStartSec)),
      fadeInEnd(ToSamples(sampleRate, fadeInEndSec)),
      fadeOutStart(ToSamples(sampleRate, fadeOutStartSec)),
      fadeOutEnd(ToSamples(sampleRate, fadeOutEndSec)) {
  media::FFmpegAudioDecoder decoder;
  const AudioFormat mono{1, sampleRate, 3};
  if (!decoder.openAllowedMemory(data, size, &mono)) {
    LOG(ERROR) << "Open failed";
    return;
  }
  float* decoded = nullptr;
  sampleCount = decoder.decode(&decoded, endSec - startSec);
  decoder.close();
  if (decoded != nullptr) {
    ApplyEdgeFades(decoded, sampleCount);
    // Copied because AllocateSamples first releases, which sets sampleCount to 0.
    const int64_t count = sampleCount;
    AllocateSamples(count);
    for (int64_t i = 0; samples != nullptr && i < count; ++i) samples[i] = Quantise(decoded[i]);
    std::free(decoded);
  }
  // After a failed mapping this makes the end equal the start.
  if (!samples) sampleCount = 0;
  end = start + static_cast<int32_t>(sampleCount);
}

int16_t Fragment::Quantise(float value) {
  const float scaled = std::nearbyint(value * 32768.0f);
  // Clamped before the cast, since converting an out-of-range float is undefined: 1.0 scales to
  // 32768 and is stored as 32767.
  return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

Fragment::~Fragment() { ReleaseSamples(); }

void Fragment::AllocateSamples(int64_t count) {
  ReleaseSamples();
  // At least one sample, because mmap refuses a length of zero.
  const size_t bytes = static_cast<size_t>(std::max<int64_t>(count, 1)) * sizeof(int16_t);
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    LOG(ERROR) << "No memory for " << count << " samples";
    return;
  }
  samples = static_cast<int16_t*>(mapped);
  mappedBytes = bytes;
  sampleCount = count;
}

void Fragment::ReleaseSamples() {
  if (samples != nullptr) munmap(samples, mappedBytes);
  samples = nullptr;
  mappedBytes = 0;
  sampleCount = 0;
}

}  // namespace audio
