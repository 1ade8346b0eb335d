#pragma once

#include <array>

#include "audio/reverb/dsp/delay_line.h"
#include "audio/reverb/dsp/first_order_filter.h"
#include "audio/reverb/dsp/reverb_block.h"
#include "audio/reverb/dsp/stereo_band_limit.h"
#include "audio/reverb/dsp/schroeder_allpass.h"
#include "audio/reverb/dsp/stereo_pre_delay.h"
#include "audio/reverb/dsp/sine_lfo_rows.h"

namespace audio::dsp {

// Late reverb of a hall: an eight-line feedback delay network mixed by a
// Hadamard matrix, with input diffusion, an all-pass inside every line, slowly
// modulated line lengths and a decay time set separately for three bands.
class HallLateReverb : public ReverbBlock {
 public:
  static constexpr int kLines = 8;
  static constexpr float kMaxSize = 1.0f;

  HallLateReverb();

  // Scales every delay; clamped to [0.05, kMaxSize].
  void SetRSFactor(float size);
  float RSFactor() const { return size_; }
  void SetPreDelay(float ms);
  void SetInputDiffusion(float g);
  void SetApFeedback(float g);
  void SetXoverLow(float hz);
  void SetXoverHigh(float hz);
  void SetRt60(float seconds);
  float Rt60() const { return rt60_; }
  void SetRt60FactorLow(float factor);
  void SetRt60FactorHigh(float factor);
  // Modulation: spin is the LFO rate in Hz, wander its depth; the two factors
  // scale rate and depth.
  void SetSpin(float hz);
  void SetWander(float wander);
  void SetSpinFactor(float factor);
  float SpinFactor() const { return spinFactor_; }
  void SetLfoFactor(float factor);
  float LfoFactor() const { return lfoFactor_; }
  void SetOutputLpf(float hz);
  void SetOutputHpf(float hz);

  void Mute() override;
  void Process(const float* inL, const float* inR, float* outL, float* outR, int frames) override;

 protected:
  void OnSampleRateChanged() override;

 private:
  // The frames rendered together: every stage runs over a whole block before
  // the next, so the per-line filters work on all lines at once.
  static constexpr int kBlockFrames = 64;
  using PerLine = std::array<float, kLines>;

  struct Line {
    DelayLine delay;
    SchroederAllpass allpass;
  };

  // Each line's three-band decay as one second-order section,
  // y = c0 x + c1 x1 + c2 x2 + d2 y2 + d1 y1 with x1, x2, y1, y2 the last
  // inputs and outputs. The coefficients are those of the two shelves in
  // series, so one recurrence per line runs instead of two.
  struct ShelfBank {
    PerLine c0{}, c1{}, c2{}, d1{}, d2{};
    PerLine x1{}, x2{}, y1{}, y2{};
  };

  void UpdateLengths();
  void UpdateDecay();
  // The shelves' sections from the crossovers and the bands' gains.
  void UpdateShelves();
  void UpdateModulation();
  float ModulationDepth() const;
  // The longest block whose delayed reads all precede it.
  int BlockFrames(float depth) const;
  // Each line's read samples (its row of current_) through its decay shelf
  // into its states, in place.
  void Shelve(int frames);
  // The states (current_, state_) through the feedback matrix, with the
  // block's input, into the lines.
  void FeedBack(int frames);
  void ProcessBlock(const float* inL, const float* inR, float* outL, float* outR, int frames,
                    float depth);

  std::array<Line, kLines> lines_;
  SineLfoRows<kLines> lfo_;
  PerLine nominal_{};  // each line's delay in samples before modulation
  FirstOrderFilter::Coefficients lowSplit_{1.0f, 0.0f, 0.0f}, highSplit_{1.0f, 0.0f, 0.0f};
  PerLine gainLow_{}, gainMid_{}, gainHighRatio_{};
  ShelfBank shelves_;
  PerLine state_{};  // each line's output, fed back through the matrix
  // Scratch of one block: input after diffusion; per line the LFO's values,
  // the reads and the states in turn; the wet output.
  using Row = std::array<float, kBlockFrames>;
  Row sideL_{}, sideR_{};
  std::array<Row, kLines> current_{};
  Row wetL_{}, wetR_{};
  StereoPreDelay preDelay_;
  std::array<SchroederAllpass, 4> diffuserL_, diffuserR_;
  StereoBandLimit output_;
  float size_ = 0.5f;
  float inputDiffusion_ = 0.6f;
  float apFeedback_ = 0.6f;
  float xoverLow_ = 500.0f, xoverHigh_ = 5000.0f;
  float rt60_ = 2.0f, rt60FactorLow_ = 1.0f, rt60FactorHigh_ = 0.5f;
  float spin_ = 2.0f, wander_ = 15.0f, spinFactor_ = 0.1f, lfoFactor_ = 0.1f;
  float lpfHz_ = 20000.0f, hpfHz_ = 4.0f;
};

}  // namespace audio::dsp
