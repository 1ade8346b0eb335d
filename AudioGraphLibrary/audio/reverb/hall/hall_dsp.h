#pragma once

#include <array>

#include "audio/reverb/dsp/early_reflections.h"
#include "audio/reverb/dsp/hall_late_reverb.h"
#include "audio/reverb/preset_dsp.h"

namespace audio::hall {

// Hall reverb: early reflections, part of which is sent on into a late
// reverb, mixed with the dry signal at their own levels.
class HallDSP : public PresetDSP<18> {
 public:
  explicit HallDSP(double sampleRate);

  void reset() override;
  void setSampleRate(double sampleRate);

  float dryLevel() const { return dry_; }
  float earlyLevel() const { return early_; }
  float lateLevel() const { return late_; }
  float earlySend() const { return earlySend_; }
  const dsp::EarlyReflections& earlyBlock() const { return earlyBlock_; }
  const dsp::HallLateReverb& lateBlock() const { return lateBlock_; }

 protected:
  void ApplyParameter(size_t index, float value) override;
  void RenderChunk(const float* inL, const float* inR, float* outL, float* outR,
                   unsigned frames) override;

 private:
  using Buffer = std::array<float, kChunkFrames>;

  dsp::EarlyReflections earlyBlock_;
  dsp::HallLateReverb lateBlock_;
  float dry_ = 0.0f, early_ = 0.0f, late_ = 0.0f, earlySend_ = 0.2f;
  Buffer earlyL_{}, earlyR_{}, lateInL_{}, lateInR_{}, lateL_{}, lateR_{};
};

}  // namespace audio::hall
