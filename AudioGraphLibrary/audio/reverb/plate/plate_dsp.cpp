/*
 * Renders a plate reverb by passing a band-limited copy of the input through one of three
 * interchangeable models and mixing the result with the unfiltered input. Width, pre-delay, decay
 * time and damping go to all three models, selected or not, so a newly picked one already has the
 * current settings; only the selected one is run. The input filters' coefficients depend on the
 * rate, so a rate change computes them again from the stored parameters.
 */
#include "audio/reverb/plate/plate_dsp.h"

#include <algorithm>
#include <cmath>

#include "audio/reverb/block_setup.h"

namespace audio::plate {
namespace {

// "Phat Tank" and "Clear Plate".
constexpr std::array<PlateDSP::Row, 2> kRows = {{
    {0, 100, 2, 150, 10, 1, 50, 10000, 5050},
    {0, 100, 1, 100, 0, 0.6f, 100, 13000, 7000},
}};

// Parameter indices of the input cutoffs; they must agree with cases 6 and 7 in ApplyParameter.
constexpr unsigned kLowCut = 6, kHighCut = 7;

}  // namespace

PlateDSP::PlateDSP(double sampleRate) : PresetDSP(kRows), sampleRate_(sampleRate) {
  ConfigureWetOnly(nrev_, sampleRate);
  ConfigureWetOnly(nrevb_, sampleRate);
  strev_.SetDcCut(6.0f);
  strev_.SetSpin(12.0f);
  strev_.SetSpinDifference(0.15f);
  ConfigureWetOnly(strev_, sampleRate);
  ConfigureInputFilters();
}

void PlateDSP::reset() {
  nrev_.Mute();
  nrevb_.Mute();
  strev_.Mute();
}

void PlateDSP::setSampleRate(double sampleRate) {
  sampleRate_ = sampleRate;
  nrev_.SetSampleRate(sampleRate);
  nrevb_.SetSampleRate(sampleRate);
  strev_.SetSampleRate(sampleRate);
  ConfigureInputFilters();
}

void PlateDSP::ConfigureInputFilters() {
  input_.SetHighCut(parameter(kHighCut), sampleRate_);
  input_.SetLowCut(parameter(kLowCut), sampleRate_);
}

dsp::ReverbBlock& PlateDSP::Current() {
  switch (model_) {
    case Model::kNRev: return nrev_;
    case Model::kNRevB: return nrevb_;
    case Model::kStrev: break;
  }
  return strev_;
}

void PlateDSP::SelectModel(float value) {
  // The cast below truncates towards zero, so 2.9 selects 2 and -0.5 selects 0, hence the open
  // bounds at -1 and 3.
  if (!(value > -1.0f && value < 3.0f)) return;  // also refuses NaN
  const int algorithm = static_cast<int>(value);
  const Model next = static_cast<Model>(algorithm);
  // Setting the same model again returns here, before the mute that would cut off its sounding
  // tail.
  if (next == model_) return;
  Current().Mute();  // the model left behind must not ring on when it is picked again
  model_ = next;
}

void PlateDSP::ApplyParameter(size_t index, float v) {
  switch (index) {
    case 0: dry_ = v / 100.0f; break;
    case 1: wet_ = v / 100.0f; break;
    case 2: SelectModel(v); break;
    case 3:
      // A setting of 120 means a width of 1; 150 gives 1.25.
      strev_.SetWidth(v / 120.0f);
      nrev_.SetWidth(v / 120.0f);
      nrevb_.SetWidth(v / 120.0f);
      break;
    case 4:
      strev_.SetPreDelay(v);
      nrev_.SetPreDelay(v);
      nrevb_.SetPreDelay(v);
      break;
    case 5:
      strev_.SetRt60(v);
      nrev_.SetRt60(v);
      nrevb_.SetRt60(v);
      break;
    case 6:
      input_.SetLowCut(v, sampleRate_);
      break;
    case 7:
      input_.SetHighCut(v, sampleRate_);
      break;
    case 8:
      nrev_.setDampLpf(v);
      nrevb_.setDampLpf(v);
      strev_.SetDamp(v);
      // Twice the damping cutoff, but at least 16000: 5050 and 7000 both give 16000, 10000 gives
      // 20000.
      strev_.SetOutputDamp(std::max(2.0f * v, 16000.0f));
      break;
    default: break;
  }
}

void PlateDSP::RenderChunk(const float* inL, const float* inR, float* outL, float* outR,
                           unsigned frames) {
  const int n = static_cast<int>(frames);
  input_.Process(inL, inR, inputL_.data(), inputR_.data(), n);
  Current().Process(inputL_.data(), inputR_.data(), modelL_.data(), modelR_.data(), n);
  for (int i = 0; i < n; ++i) {
    outL[i] = dry_ * inL[i] + wet_ * modelL_[i];
    outR[i] = dry_ * inR[i] + wet_ * modelR_[i];
  }
}

}  // namespace audio::plate
