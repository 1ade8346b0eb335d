#pragma once

#include <array>

#include "audio/reverb/dsp/biquad_allpass.h"
#include "audio/reverb/dsp/delay_line.h"
#include "audio/reverb/dsp/first_order_filter.h"
#include "audio/reverb/dsp/multi_tap_line.h"
#include "audio/reverb/dsp/reverb_block.h"
#include "audio/reverb/dsp/stereo_band_limit.h"

namespace audio::dsp {

// Early reflections: a tapped delay line per side whose taps follow a fixed
// reflection pattern scaled by the room size, a little phase-shifted bleed
// between the sides, a diffusing all-pass and output band limits.
class EarlyReflections : public ReverbBlock {
 public:
  static constexpr int kTaps = 16;
  static constexpr float kMaxSize = 5.0f;

  EarlyReflections();

  // 0 a short, sparse pattern; 1 the dense vocal pattern. Others are ignored.
  void LoadPattern(int pattern);
  // Scales every reflection time; clamped to [0.1, kMaxSize].
  void SetRSFactor(float size);
  float RSFactor() const { return size_; }
  // Delay of the right side against the left, in ms (at most 10).
  void SetLRDelay(float ms);
  void SetLRCrossApFreq(float hz, float bandwidthOctaves);
  void SetDiffusionApFreq(float hz, float bandwidthOctaves);
  void SetOutputLpf(float hz);
  void SetOutputHpf(float hz);

  void Mute() override;
  void Process(const float* inL, const float* inR, float* outL, float* outR, int frames) override;

 protected:
  void OnSampleRateChanged() override;

 private:
  struct Reflection {
    float ms;
    float gain;
  };
  using Pattern = std::array<Reflection, kTaps>;

  // [pattern][side]: reflection times grow roughly geometrically, gains fall
  // off with distance and alternate in sign as walls invert the wave.
  static const Pattern kPatterns[2][2];

  // Frames whose reflections are summed together, tap by tap.
  static constexpr int kBlockFrames = 64;

  void UpdateTaps();
  void ProcessBlock(const float* inL, const float* inR, float* outL, float* outR, int frames);

  const Pattern* patternL_;
  const Pattern* patternR_;
  using TapLine = MultiTapLine<kTaps, kBlockFrames>;
  TapLine::Delays delayL_{}, delayR_{};
  TapLine::Gains gainL_{}, gainR_{};
  TapLine lineL_, lineR_;
  DelayLine lrDelay_;
  BiquadAllpassPair cross_, diffuse_;
  StereoBandLimit output_;
  // The longest reflection; the lines hold a block more, so that a whole
  // block can be pushed before its reflections are read.
  int longestTap_ = 1;
  std::array<float, kBlockFrames> refL_{}, refR_{};
  float size_ = 1.0f;
  float lrDelayMs_ = 0.0f;
  float crossHz_ = 750.0f, crossBandwidth_ = 4.0f;
  float diffusionHz_ = 150.0f, diffusionBandwidth_ = 4.0f;
  float lpfHz_ = 20000.0f, hpfHz_ = 4.0f;
};

}  // namespace audio::dsp
