#pragma once

#include <array>

#include "audio/reverb/dsp/early_reflections.h"
#include "audio/reverb/dsp/stereo_band_limit.h"
#include "audio/reverb/dsp/room_late_reverb.h"
#include "audio/reverb/preset_dsp.h"

namespace audio::room {

// Room reverb: band-limited input into early reflections and a late room
// reverb, the late one also fed part of the early output.
class RoomDSP : public PresetDSP<17> {
 public:
  explicit RoomDSP(double sampleRate);

  void reset() override;
  void setSampleRate(double sampleRate);

  float earlySend() const { return earlySend_; }
  const dsp::EarlyReflections& earlyBlock() const { return earlyBlock_; }
  const dsp::RoomLateReverb& lateBlock() const { return lateBlock_; }

 protected:
  void ApplyParameter(size_t index, float value) override;
  void RenderChunk(const float* inL, const float* inR, float* outL, float* outR,
                   unsigned frames) override;

 private:
  using Buffer = std::array<float, kChunkFrames>;

  void UpdateBassBoost();
  void ConfigureInputFilters();

  double sampleRate_;
  dsp::EarlyReflections earlyBlock_;
  dsp::RoomLateReverb lateBlock_;
  dsp::StereoBandLimit input_;
  float dry_ = 0.0f, early_ = 0.0f, earlySend_ = 0.2f, late_ = 0.0f;
  Buffer inputL_{}, inputR_{}, earlyL_{}, earlyR_{}, lateInL_{}, lateInR_{}, lateL_{}, lateR_{};
};

}  // namespace audio::room
