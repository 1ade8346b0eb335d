#include "audio/reverb/dsp/comb_allpass_reverb.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "audio/reverb/dsp/denormal.h"

namespace audio::dsp {
namespace {

constexpr float kAllpassFeedback = 0.7f;
constexpr float kSideAllpassFeedback = 0.6f;
constexpr double kDcCutHz = 5.0;

}  // namespace

CombAllpassReverb::CombAllpassReverb(CombAllpassLayout layout) : layout_(std::move(layout)) {
  combsL_.resize(layout_.combMs.size());
  combsR_.resize(layout_.stereoSpreadMs > 0.0f ? layout_.combMs.size() : 0);
  allpassL_.resize(layout_.allpassMs.size());
  allpassR_.resize(layout_.stereoSpreadMs > 0.0f ? layout_.allpassMs.size() : 0);
  sideAllpassL_.resize(layout_.sideAllpassMsL.size());
  sideAllpassR_.resize(layout_.sideAllpassMsR.size());
  // Keep the summed combs near unity gain whatever their number.
  combScale_ = 1.0f / static_cast<float>(std::max<size_t>(layout_.combMs.size(), 1));
  OnSampleRateChanged();
}

void CombAllpassReverb::OnSampleRateChanged() {
  const float spread = layout_.stereoSpreadMs;
  auto sizeCombs = [this](std::vector<Comb>& bank, float extraMs) {
    for (size_t i = 0; i < bank.size(); ++i) {
      const int length = MsToSamples(layout_.combMs[i] + extraMs);
      bank[i].line.Allocate(length);
      bank[i].line.SetLength(length);
    }
  };
  auto sizeAllpasses = [this](std::vector<SchroederAllpass>& chain, const std::vector<float>& ms,
                              float extraMs, float feedback) {
    for (size_t i = 0; i < chain.size(); ++i) {
      const int length = std::max(MsToSamples(ms[i] + extraMs), 1);
      chain[i].Allocate(length);
      chain[i].SetLength(length);
      chain[i].SetFeedback(feedback);
    }
  };
  sizeCombs(combsL_, 0.0f);
  sizeCombs(combsR_, spread);
  sizeAllpasses(allpassL_, layout_.allpassMs, 0.0f, kAllpassFeedback);
  sizeAllpasses(allpassR_, layout_.allpassMs, spread * 0.5f, kAllpassFeedback);
  sizeAllpasses(sideAllpassL_, layout_.sideAllpassMsL, 0.0f, kSideAllpassFeedback);
  sizeAllpasses(sideAllpassR_, layout_.sideAllpassMsR, 0.0f, kSideAllpassFeedback);
  preDelay_.Allocate(SampleRate());
  inputDcCutL_.SetHighPass(kDcCutHz, SampleRate());
  inputDcCutR_.SetHighPass(kDcCutHz, SampleRate());
  outputDcCutL_.SetHighPass(kDcCutHz, SampleRate());
  outputDcCutR_.SetHighPass(kDcCutHz, SampleRate());
  UpdateFeedback();
  Mute();
}

void CombAllpassReverb::SetRt60(float seconds) {
  rt60_ = std::max(seconds, 0.01f);
  UpdateFeedback();
}

void CombAllpassReverb::SetPreDelay(float ms) {
  preDelay_.SetDelayMs(ms);
}

void CombAllpassReverb::SetDamp(float damp) {
  damp_ = std::clamp(damp, 0.0f, 0.95f);
}

void CombAllpassReverb::SetDamp2(float damp2) {
  damp2_ = std::clamp(damp2, 0.0f, 0.99f);
  damp2One_ = 1.0f - damp2_;
}

void CombAllpassReverb::UpdateFeedback() {
  for (auto* bank : {&combsL_, &combsR_})
    for (Comb& comb : *bank) {
      const double seconds = comb.line.Length() / SampleRate();
      comb.feedback = static_cast<float>(std::pow(10.0, -3.0 * seconds / rt60_));
    }
}

void CombAllpassReverb::Mute() {
  for (auto* bank : {&combsL_, &combsR_})
    for (Comb& comb : *bank) {
      comb.line.Clear();
      comb.filter = 0.0f;
    }
  for (auto* chain : {&allpassL_, &allpassR_, &sideAllpassL_, &sideAllpassR_})
    for (SchroederAllpass& allpass : *chain) allpass.Clear();
  preDelay_.Clear();
  inputDcCutL_.Mute();
  inputDcCutR_.Mute();
  outputDcCutL_.Mute();
  outputDcCutR_.Mute();
  dampState_ = {};
}

float CombAllpassReverb::RunBank(std::vector<Comb>& bank, float input) {
  float sum = 0.0f;
  for (Comb& comb : bank) {
    const float delayed = comb.line.Oldest();
    comb.filter = FlushDenormal(delayed * (1.0f - damp_) + comb.filter * damp_);
    comb.line.Push(input + comb.feedback * comb.filter);
    sum += delayed;
  }
  return sum;
}

void CombAllpassReverb::Process(const float* inL, const float* inR, float* outL, float* outR,
                                int frames) {
  for (int start = 0; start < frames; start += kBlockFrames) {
    const int count = std::min(kBlockFrames, frames - start);
    ProcessBlock(inL + start, inR + start, outL + start, outR + start, count);
  }
}

void CombAllpassReverb::ProcessBlock(const float* inL, const float* inR, float* outL, float* outR,
                                     int frames) {
  // The combs frame by frame, the all-pass chains stage by stage over the block.
  const bool stereo = !combsR_.empty();
  float* l = left_.data();
  float* r = right_.data();
  for (int n = 0; n < frames; ++n) {
    if (stereo) {
      l[n] = RunBank(combsL_, inputDcCutL_.Process(preDelay_.PushLeft(inL[n])) * combScale_);
      r[n] = RunBank(combsR_, inputDcCutR_.Process(preDelay_.PushRight(inR[n])) * combScale_);
    } else {
      const float mono = inputDcCutL_.Process(preDelay_.PushLeft(0.5f * (inL[n] + inR[n]))) * combScale_;
      l[n] = RunBank(combsL_, mono);
    }
  }
  for (auto& allpass : allpassL_) allpass.ProcessBlock(l, frames);
  if (stereo) {
    for (auto& allpass : allpassR_) allpass.ProcessBlock(r, frames);
  } else {
    std::copy(l, l + frames, r);
  }
  for (int n = 0; n < frames; ++n) {
    l[n] = DampingStage(0, l[n]);
    r[n] = DampingStage(1, r[n]);
  }
  for (auto& allpass : sideAllpassL_) allpass.ProcessBlock(l, frames);
  for (auto& allpass : sideAllpassR_) allpass.ProcessBlock(r, frames);
  for (int n = 0; n < frames; ++n) {
    const float wetL = outputDcCutL_.Process(l[n]);
    const float wetR = outputDcCutR_.Process(r[n]);
    Mix(wetL, wetR, inL[n], inR[n], outL[n], outR[n]);
  }
}

}  // namespace audio::dsp
