/*
 * Turns input blocks into reverb tails stage by stage: pre-delay, DC cut, parallel combs, series
 * all-passes, damping, per-side all-passes, a second DC cut and the mix. Process cuts its input
 * into blocks that fit the scratch arrays, and ProcessBlock runs the stages, leaving the combs to
 * RunCombs. An empty right comb bank selects mono operation, where one chain feeds both sides up
 * to the damping stage. The delay lengths follow from the layout and the sample rate, and the comb
 * gains from those lengths and the decay time, so a change to either calls UpdateFeedback.
 */
#include "audio/reverb/dsp/comb_allpass_reverb.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "audio/reverb/dsp/lanes.h"

namespace audio::dsp {
namespace {

constexpr float kAllpassFeedback = 0.7f;
constexpr float kSideAllpassFeedback = 0.6f;
constexpr double kDcCutHz = 5.0;

}  // namespace

CombAllpassReverb::CombAllpassReverb(CombAllpassLayout layout) : layout_(std::move(layout)) {
  combsL_.resize(layout_.combMs.size());
  // A zero spread leaves the right banks empty, which ProcessBlock takes as the sign for mono.
  combsR_.resize(layout_.stereoSpreadMs > 0.0f ? layout_.combMs.size() : 0);
  allpassL_.resize(layout_.allpassMs.size());
  allpassR_.resize(layout_.stereoSpreadMs > 0.0f ? layout_.allpassMs.size() : 0);
  sideAllpassL_.resize(layout_.sideAllpassMsL.size());
  sideAllpassR_.resize(layout_.sideAllpassMsR.size());
  // Keep the summed combs near unity gain whatever their number.
  combScale_ = 1.0f / static_cast<float>(std::max<size_t>(layout_.combMs.size(), 1));
  OnSampleRateChanged();
}

// Lengths come first because UpdateFeedback derives each gain from its line's length; Mute comes
// last so that no filter state from the old rate remains.
void CombAllpassReverb::OnSampleRateChanged() {
  const float spread = layout_.stereoSpreadMs;
  auto sizeCombs = [this](std::vector<Comb>& bank, float extraMs) {
    for (size_t i = 0; i < bank.size(); ++i) {
      const int length = MsToSamples(layout_.combMs[i] + extraMs);
      // SetLength clamps to the capacity, so the storage has to be sized first.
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
  // The floor keeps the division in UpdateFeedback away from zero.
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
      // Each pass must lose its share of 60 dB, a factor of 0.001 over rt60_ seconds: a 30 ms loop
      // at 1 s gets 10^-0.09, about 0.81.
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

void CombAllpassReverb::RunCombs(const float* inL, const float* inR, float* sumL, float* sumR,
                                 int frames) {
  // Each comb's loop is as long as its line, far longer than a block, so the
  // block's delayed samples are all in the lines already and its filter is
  // the only recurrence; that runs four combs to a vector. The rows of
  // unused lanes stay zero.
  Comb* combs[kMaxCombs];
  // Both banks together must fit in kMaxCombs, which also sizes the row arrays.
  size_t count = 0;
  for (Comb& comb : combsL_) combs[count++] = &comb;
  for (Comb& comb : combsR_) combs[count++] = &comb;
  for (size_t c = 0; c < count; ++c) combs[c]->line.NextOldest(combRows_[c].data(), frames);
  RowsToFrames(combRows_, combFrames_, frames);
  constexpr size_t kGroups = kMaxCombs / kLaneCount;
  // Rounds up to whole vectors: 10 combs take 3 groups, with two lanes idle.
  const size_t groups = (count + kLaneCount - 1) / kLaneCount;
  const Lanes keep = Lanes{} + damp_;
  const Lanes take = Lanes{} + (1.0f - damp_);
  Lanes filters[kGroups];
  for (size_t g = 0; g < groups; ++g)
    for (int k = 0; k < kLaneCount; ++k) {
      const size_t c = g * kLaneCount + k;
      filters[g][k] = c < count ? combs[c]->filter : 0.0f;
    }
  for (int n = 0; n < frames; ++n)
    for (size_t g = 0; g < groups; ++g) {
      float* values = &combFrames_[n][g * kLaneCount];
      // One-pole low-pass per lane: the new state is (1 - damp) of the delayed sample plus damp of
      // the old state, and it replaces the sample in the frame.
      filters[g] = FlushDenormalLanes(LoadLanes(values) * take + filters[g] * keep);
      StoreLanes(filters[g], values);
    }
  for (size_t c = 0; c < count; ++c) combs[c]->filter = filters[c / kLaneCount][c % kLaneCount];
  FramesToRows(combFrames_, filteredRows_, frames);

  const size_t left = combsL_.size();
  std::fill(sumL, sumL + frames, 0.0f);
  std::fill(sumR, sumR + frames, 0.0f);
  for (size_t c = 0; c < count; ++c) {
    const float* __restrict input = c < left ? inL : inR;
    const float* __restrict filtered = filteredRows_[c].data();
    const float feedback = combs[c]->feedback;
    // The write replaces exactly the samples NextOldest copied out above, so it must come after
    // that read, and the block must not exceed the line's length.
    combs[c]->line.ExchangeBlock(frames, [&](float* __restrict stored, int offset, int run) {
      for (int k = 0; k < run; ++k) stored[k] = input[offset + k] + feedback * filtered[offset + k];
    });
    float* __restrict sum = c < left ? sumL : sumR;
    const float* __restrict delayed = combRows_[c].data();
    // The output takes the delayed samples before the low-pass, which therefore acts only on what
    // recirculates.
    for (int n = 0; n < frames; ++n) sum[n] += delayed[n];
  }
}

void CombAllpassReverb::Process(const float* inL, const float* inR, float* outL, float* outR,
                                int frames) {
  for (int start = 0; start < frames; start += kBlockFrames) {
    // With 100 frames this gives blocks of 64 and 36.
    const int count = std::min(kBlockFrames, frames - start);
    ProcessBlock(inL + start, inR + start, outL + start, outR + start, count);
  }
}

void CombAllpassReverb::ProcessBlock(const float* inL, const float* inR, float* outL, float* outR,
                                     int frames) {
  // Stage by stage over the block; each sample meets the same operations as
  // frame by frame.
  const bool stereo = !combsR_.empty();
  float* l = left_.data();
  float* r = right_.data();
  // The combs' inputs, here in the scratch of their outputs.
  std::array<float, kBlockFrames> inputL, inputR;
  if (stereo) {
    // The input is copied because the pre-delay works in place and the mix at the end still takes
    // the original.
    std::copy(inL, inL + frames, inputL.begin());
    std::copy(inR, inR + frames, inputR.begin());
    preDelay_.DelayBlock(inputL.data(), inputR.data(), frames);
    FirstOrderFilter dcCutL = inputDcCutL_, dcCutR = inputDcCutR_;
    for (int n = 0; n < frames; ++n) {
      inputL[n] = dcCutL.Process(inputL[n]) * combScale_;
      inputR[n] = dcCutR.Process(inputR[n]) * combScale_;
    }
    // The filters ran as local copies, so their state has to be stored back for the next block to
    // continue from it.
    inputDcCutL_ = dcCutL;
    inputDcCutR_ = dcCutR;
  } else {
    // In mono only inputL is filled; the right bank is empty, so RunCombs never reads inputR.
    for (int n = 0; n < frames; ++n) inputL[n] = 0.5f * (inL[n] + inR[n]);
    preDelay_.DelayLeft(inputL.data(), frames);
    FirstOrderFilter dcCut = inputDcCutL_;
    for (int n = 0; n < frames; ++n) inputL[n] = dcCut.Process(inputL[n]) * combScale_;
    inputDcCutL_ = dcCut;
  }
  RunCombs(inputL.data(), inputR.data(), l, r, frames);
  for (auto& allpass : allpassL_) allpass.ProcessBlock(l, frames);
  if (stereo) {
    for (auto& allpass : allpassR_) allpass.ProcessBlock(r, frames);
  } else {
    // Both sides enter the damping stage with the same mono signal; the side all-passes then tell
    // them apart.
    std::copy(l, l + frames, r);
  }
  DampingBlock(l, r, frames);
  for (auto& allpass : sideAllpassL_) allpass.ProcessBlock(l, frames);
  for (auto& allpass : sideAllpassR_) allpass.ProcessBlock(r, frames);
  FirstOrderFilter dcCutL = outputDcCutL_, dcCutR = outputDcCutR_;
  for (int n = 0; n < frames; ++n) {
    l[n] = dcCutL.Process(l[n]);
    r[n] = dcCutR.Process(r[n]);
  }
  outputDcCutL_ = dcCutL;
  outputDcCutR_ = dcCutR;
  // The outputs are first handed on here, so inL and inR still hold this block's dry signal even
  // when they share the outputs' storage.
  MixBlock(l, r, inL, inR, outL, outR, frames);
}

}  // namespace audio::dsp
