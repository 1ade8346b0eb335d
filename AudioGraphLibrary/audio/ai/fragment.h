#pragma once

#include <cstdint>

namespace audio {

// One rendered piece of singing: decoded mono samples at the engine rate and
// its place in the pattern. The samples are kept in 16 bits: the singing
// arrives in 16 bits, and a long work's rendered singing is the engine's
// largest holding. Every position counts samples from the content
// start of the pattern that holds it. Immutable once built; shared read-only
// with the audio thread. Build it with std::make_shared; its address is the
// fragment id.
class Fragment {
 public:
  // Decodes the encoded wave (only read here; the caller keeps it) from
  // startSec to endSec. Undecodable bytes, and bytes in a container outside
  // media::AudioContainerAllowList, give an empty fragment.
  Fragment(const void* data, int64_t size, double startSec, double endSec, double fadeInStartSec,
           double fadeInEndSec, double fadeOutStartSec, double fadeOutEndSec, int sampleRate);
  ~Fragment();
  Fragment(const Fragment&) = delete;
  Fragment& operator=(const Fragment&) = delete;

  static constexpr float kUnit = 1.0f / 32768.0f;
  // The nearest 16-bit value to a sample of -1..1 (clipped beyond).
  static int16_t Quantise(float value);
  float sample(int64_t index) const { return static_cast<float>(samples[index]) * kUnit; }

  // Room for `count` zero samples in place of any held; samples stays null
  // when there is none. The samples are mapped memory of their own, not the
  // C allocator's: a long work holds a thousand of them for as long as it
  // plays, and among the decoding's short-lived buffers they would keep the
  // allocator from handing those back.
  void AllocateSamples(int64_t count);

  int16_t* samples = nullptr;  // null when nothing was decoded
  int64_t sampleCount = 0;
  int32_t start = 0;
  int32_t end = 0;  // start + sampleCount, exclusive; 0 when nothing was decoded
  // A region whose start and end are both 0 or below is absent.
  int32_t fadeInStart = 0;
  int32_t fadeInEnd = 0;
  int32_t fadeOutStart = 0;
  int32_t fadeOutEnd = 0;

 private:
  void ReleaseSamples();
  size_t mappedBytes = 0;
};

}  // namespace audio
