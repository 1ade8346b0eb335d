/*
 * Turns a row of 17 preset values into block settings and renders the room sound from them. The
 * base calls ApplyParameter for values that changed, then RenderChunk for each chunk. The input
 * filters and the bass boost are also computed straight from the stored parameters, because they
 * depend on the sample rate or on several values at once.
 */
#include "audio/reverb/room/room_dsp.h"

#include <cmath>

#include "audio/reverb/block_setup.h"
#include "audio/reverb/wet_dry_mix.h"

namespace audio::room {
namespace {

// "Large Vocal Room" and "Medium Vocal Room".
constexpr std::array<RoomDSP::Row, 2> kRows = {{
    {0, 10, 20, 20, 20, 100, 4, 1, 98, 3.1f, 12, 16000, 7000, 5000, 0, 400, 101},
    {0, 10, 20, 20, 12, 100, 2, 0.6f, 92, 2.7f, 12, 16000, 8000, 6000, 0, 400, 94},
}};

// Positions in a Row; they must stay in step with the cases in ApplyParameter.
constexpr unsigned kSize = 4, kDecay = 7, kBassBoost = 14, kHighCut = 11, kLowCut = 16;

}  // namespace

// The base has already stored the first row, so the filters can read their cut-offs here.
RoomDSP::RoomDSP(double sampleRate) : PresetDSP(kRows), sampleRate_(sampleRate) {
  ConfigureVocalEarlyReflections(earlyBlock_, sampleRate);
  ConfigureWetOnly(lateBlock_, sampleRate);
  ConfigureInputFilters();
}

void RoomDSP::reset() {
  earlyBlock_.Mute();
  lateBlock_.Mute();
}

void RoomDSP::setSampleRate(double sampleRate) {
  sampleRate_ = sampleRate;
  earlyBlock_.SetSampleRate(sampleRate);
  lateBlock_.SetSampleRate(sampleRate);
  ConfigureInputFilters();
}

void RoomDSP::ConfigureInputFilters() {
  input_.SetHighCut(parameter(kHighCut), sampleRate_);
  input_.SetLowCut(parameter(kLowCut), sampleRate_);
}

// Decay must be above 0, as it divides. With size 20, decay 4 and boost 10 the result is 10 / 20 /
// 8 * 2 = 0.125.
void RoomDSP::UpdateBassBoost() {
  const float size = parameter(kSize);
  const float decay = parameter(kDecay);
  const float boost = parameter(kBassBoost);
  lateBlock_.SetBassBoost(boost / 20.0f / std::pow(decay, 1.5f) * (size / 10.0f));
}

void RoomDSP::ApplyParameter(size_t index, float v) {
  switch (index) {
    // Both rows keep this at 0, since PresetReverbNode adds the dry signal itself.
    case 0: dry_ = v / 100.0f; break;
    case 1: early_ = v / 100.0f; break;
    case 2: earlySend_ = v / 100.0f; break;
    case 3: late_ = v / 100.0f; break;
    case 4:
      earlyBlock_.SetRSFactor(v / 10.0f);
      lateBlock_.SetRSFactor(v / 10.0f);
      UpdateBassBoost();
      break;
    case 5:
      earlyBlock_.SetWidth(v / 120.0f);
      lateBlock_.SetWidth(v / 100.0f);
      break;
    case 6: lateBlock_.SetPreDelay(v); break;
    case 7:
      lateBlock_.SetRt60(v);
      UpdateBassBoost();
      break;
    case 8:
      lateBlock_.SetInputDiffusion(v / 120.0f);
      lateBlock_.SetOutputDiffusion(v / 120.0f);
      break;
    case 9:
      lateBlock_.SetSpin(v);
      // Defined for v from 0 to 20, as beyond that the root's argument is negative; 3.1 gives
      // about 3.62.
      lateBlock_.SetSpin2(0.5f * std::sqrt(100.0f - (10.0f - v) * (10.0f - v)));
      break;
    case 10:
      lateBlock_.SetWander(v / 200.0f + 0.1f);
      lateBlock_.SetWander2(v / 200.0f + 0.1f);
      break;
    case 11:
      input_.SetHighCut(v, sampleRate_);
      break;
    case 12: earlyBlock_.SetOutputLpf(v); break;
    case 13:
      lateBlock_.SetDamp(v);
      lateBlock_.SetOutputDamp(v);
      break;
    case 14: UpdateBassBoost(); break;
    case 15: lateBlock_.SetDamp2(v); break;
    case 16:
      input_.SetLowCut(v, sampleRate_);
      break;
    default: break;
  }
}

void RoomDSP::RenderChunk(const float* inL, const float* inR, float* outL, float* outR,
                          unsigned frames) {
  const int n = static_cast<int>(frames);
  input_.Process(inL, inR, inputL_.data(), inputR_.data(), n);
  earlyBlock_.Process(inputL_.data(), inputR_.data(), earlyL_.data(), earlyR_.data(), n);
  for (int i = 0; i < n; ++i) {
    lateInL_[i] = earlySend_ * earlyL_[i] + inputL_[i];
    lateInR_[i] = earlySend_ * earlyR_[i] + inputR_[i];
  }
  lateBlock_.Process(lateInL_.data(), lateInR_.data(), lateL_.data(), lateR_.data(), n);
  // Mixed last because the outputs may be the input buffers, which the filters and the dry part
  // still have to read.
  MixLevels(inL, inR, outL, outR, n, dry_, {early_, earlyL_.data(), earlyR_.data()},
            {late_, lateL_.data(), lateR_.data()});
}

}  // namespace audio::room
