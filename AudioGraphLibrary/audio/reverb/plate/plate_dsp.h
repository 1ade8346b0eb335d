/*
 * Declares a plate processor with nine parameters, driven by its PresetDSP base: process pushes
 * changed parameters through ApplyParameter, then has RenderChunk produce the audio. The three
 * models are members side by side, so model_ can point to another one without building it. No
 * member is locked or atomic, so calls that change state must not overlap with rendering.
 */
#pragma once

#include <array>

#include "audio/reverb/dsp/stereo_band_limit.h"
#include "audio/reverb/dsp/plate_tank.h"
#include "audio/reverb/plate/nrev.h"
#include "audio/reverb/plate/nrevb.h"
#include "audio/reverb/preset_dsp.h"

namespace audio::plate {

// Plate reverb: band-limited input into one of three reverb models (two
// comb/all-pass reverbs and a plate tank), mixed with the dry signal.
class PlateDSP : public PresetDSP<9> {
 public:
  enum class Model { kNRev = 0, kNRevB = 1, kStrev = 2 };

  explicit PlateDSP(double sampleRate);

  void reset() override;
  void setSampleRate(double sampleRate);

  Model currentModel() const { return model_; }
  const NRev& nrev() const { return nrev_; }
  const NRevB& nrevb() const { return nrevb_; }
  const dsp::PlateTank& strev() const { return strev_; }

 protected:
  void ApplyParameter(size_t index, float value) override;
  void RenderChunk(const float* inL, const float* inR, float* outL, float* outR,
                   unsigned frames) override;

 private:
  using Buffer = std::array<float, kChunkFrames>;

  dsp::ReverbBlock& Current();
  void SelectModel(float value);
  void ConfigureInputFilters();

  double sampleRate_;
  NRev nrev_;
  NRevB nrevb_;
  dsp::PlateTank strev_;
  Model model_ = Model::kNRevB;
  dsp::StereoBandLimit input_;
  float dry_ = 0.0f, wet_ = 0.0f;
  // Each holds one chunk of 256 frames; process splits longer blocks, for example 600 into 256,
  // 256 and 88.
  Buffer inputL_{}, inputR_{}, modelL_{}, modelR_{};
};

}  // namespace audio::plate
