/*
 * Builds early reflections by pushing the input into one delay line per side and summing scaled
 * taps from a fixed pattern. Each side then receives an all-passed share of the other and goes
 * through a diffusion all-pass, and the right one is delayed a little before the final mix.
 * Settings that depend on the sample rate are kept in their own units, so OnSampleRateChanged can
 * reapply them. Tap positions follow from pattern, size and rate together, and a change to any of
 * these goes through UpdateTaps.
 */
#include "audio/reverb/dsp/early_reflections.h"

#include <algorithm>
#include <cmath>

namespace audio::dsp {
namespace {

constexpr float kCrossBleed = 0.25f;
constexpr float kMaxLRDelayMs = 10.0f;

}  // namespace

// Indexed by pattern, then side, left first; each entry is a delay in ms at size 1 and a signed
// gain. The line capacity is worked out from the longest delay here, so a longer entry needs no
// change there.
const EarlyReflections::Pattern EarlyReflections::kPatterns[2][2] = {
    {{{{2.9f, 0.70f}, {4.7f, -0.58f}, {6.1f, 0.52f}, {8.3f, -0.44f},
       {10.9f, 0.40f}, {13.3f, -0.33f}, {15.8f, 0.29f}, {18.7f, -0.25f},
       {21.1f, 0.21f}, {24.6f, -0.18f}, {27.9f, 0.15f}, {31.3f, -0.13f},
       {35.2f, 0.11f}, {39.4f, -0.09f}, {43.9f, 0.07f}, {48.1f, -0.06f}}},
     {{{3.4f, 0.68f}, {5.2f, -0.55f}, {6.9f, 0.50f}, {9.1f, -0.43f},
       {11.6f, 0.38f}, {14.2f, -0.32f}, {16.9f, 0.28f}, {19.6f, -0.24f},
       {22.5f, 0.20f}, {25.7f, -0.17f}, {29.2f, 0.15f}, {32.8f, -0.12f},
       {36.9f, 0.10f}, {41.0f, -0.09f}, {45.6f, 0.07f}, {50.3f, -0.05f}}}},
    {{{{4.3f, 0.84f}, {7.9f, -0.71f}, {11.2f, 0.66f}, {15.7f, 0.58f},
       {19.1f, -0.52f}, {23.8f, 0.47f}, {28.4f, -0.41f}, {33.1f, 0.37f},
       {38.9f, 0.33f}, {44.6f, -0.29f}, {51.2f, 0.26f}, {58.7f, -0.22f},
       {66.3f, 0.19f}, {74.9f, 0.16f}, {83.1f, -0.13f}, {92.4f, 0.11f}}},
     {{{5.1f, 0.81f}, {8.6f, 0.69f}, {12.9f, -0.64f}, {16.4f, 0.57f},
       {21.3f, 0.50f}, {25.2f, -0.46f}, {30.7f, 0.40f}, {35.8f, -0.36f},
       {40.6f, 0.32f}, {47.3f, 0.28f}, {53.9f, -0.25f}, {61.2f, 0.21f},
       {69.8f, -0.18f}, {77.4f, 0.15f}, {86.5f, 0.12f}, {95.1f, -0.10f}}}},
};

EarlyReflections::EarlyReflections()
    : patternL_(&kPatterns[1][0]), patternR_(&kPatterns[1][1]) {
  // The pattern pointers must be set by now, since this call reaches UpdateTaps, which reads
  // through them.
  OnSampleRateChanged();
}

void EarlyReflections::LoadPattern(int pattern) {
  if (pattern < 0 || pattern > 1) return;
  patternL_ = &kPatterns[pattern][0];
  patternR_ = &kPatterns[pattern][1];
  UpdateTaps();
}

void EarlyReflections::SetRSFactor(float size) {
  size_ = std::clamp(size, 0.1f, kMaxSize);
  // The lines are already sized for kMaxSize, so a new size only moves the taps and allocates
  // nothing.
  UpdateTaps();
  MuteIfWanted();
}

void EarlyReflections::SetLRDelay(float ms) {
  lrDelayMs_ = std::clamp(ms, 0.0f, kMaxLRDelayMs);
  // 0.3 ms at 48 kHz is about 14 samples; the length is at least one sample, so even 0 ms delays
  // the right side by one.
  lrDelay_.SetLength(std::max(MsToSamples(lrDelayMs_), 1));
}

void EarlyReflections::SetLRCrossApFreq(float hz, float bandwidthOctaves) {
  crossHz_ = hz;
  crossBandwidth_ = bandwidthOctaves;
  // A slightly different centre per side keeps the bleed decorrelated.
  cross_.Set(crossHz_, crossHz_ * 1.13, crossBandwidth_, SampleRate());
}

void EarlyReflections::SetDiffusionApFreq(float hz, float bandwidthOctaves) {
  diffusionHz_ = hz;
  diffusionBandwidth_ = bandwidthOctaves;
  diffuse_.Set(diffusionHz_, diffusionHz_ * 1.17, diffusionBandwidth_, SampleRate());
}

void EarlyReflections::SetOutputLpf(float hz) {
  lpfHz_ = hz;
  output_.SetHighCut(hz, SampleRate());
}

void EarlyReflections::SetOutputHpf(float hz) {
  hpfHz_ = hz;
  output_.SetLowCut(hz, SampleRate());
}

void EarlyReflections::OnSampleRateChanged() {
  float longest = 0.0f;
  for (const auto* pattern : {&kPatterns[0][0], &kPatterns[0][1], &kPatterns[1][0], &kPatterns[1][1]})
    for (const auto& reflection : *pattern) longest = std::max(longest, reflection.ms);
  // UpdateTaps clamps to longestTap_, so it has to be set before that call.
  longestTap_ = MsToSamples(longest * kMaxSize) + 2;
  // A block is pushed whole before its taps are read, so the first frame's longest tap lies up to
  // a block further back.
  const int capacity = longestTap_ + kBlockFrames;
  lineL_.Allocate(capacity);
  lineR_.Allocate(capacity);
  lrDelay_.Allocate(MsToSamples(kMaxLRDelayMs) + 2);
  SetLRDelay(lrDelayMs_);
  SetLRCrossApFreq(crossHz_, crossBandwidth_);
  SetDiffusionApFreq(diffusionHz_, diffusionBandwidth_);
  SetOutputLpf(lpfHz_);
  SetOutputHpf(hpfHz_);
  UpdateTaps();
  Mute();
}

void EarlyReflections::UpdateTaps() {
  for (int i = 0; i < kTaps; ++i) {
    // A 4.3 ms tap at size 0.5 and 48 kHz lands about 103 samples back.
    delayL_[i] = std::clamp(MsToSamples((*patternL_)[i].ms * size_), 1, longestTap_);
    delayR_[i] = std::clamp(MsToSamples((*patternR_)[i].ms * size_), 1, longestTap_);
    gainL_[i] = (*patternL_)[i].gain;
    gainR_[i] = (*patternR_)[i].gain;
  }
}

void EarlyReflections::Mute() {
  lineL_.Clear();
  lineR_.Clear();
  lrDelay_.Clear();
  cross_.Mute();
  diffuse_.Mute();
  output_.Mute();
}

void EarlyReflections::Process(const float* inL, const float* inR, float* outL, float* outR,
                               int frames) {
  for (int start = 0; start < frames; start += kBlockFrames) {
    const int count = std::min(kBlockFrames, frames - start);
    ProcessBlock(inL + start, inR + start, outL + start, outR + start, count);
  }
}

void EarlyReflections::ProcessBlock(const float* inL, const float* inR, float* outL, float* outR,
                                    int frames) {
  // The whole block goes in first, then its reflections are read; per frame
  // the taps add up in the same order as one at a time.
  lineL_.PushBlock(inL, frames);
  lineR_.PushBlock(inR, frames);
  lineL_.TapsBlock(delayL_, gainL_, refL_.data(), frames);
  lineR_.TapsBlock(delayR_, gainR_, refR_.data(), frames);
  // Stage by stage over the block, so that each loop's filter states fit in
  // registers. Both sides' all-passes step as one vector, lane 0 the left
  // one; they work on local copies, whose state the stores cannot alias.
  // Four frames at a time are turned from sides into frames in registers;
  // the spare lanes carry a neighbouring frame along, which nothing reads.
  BiquadAllpassPair cross = cross_;
  BiquadAllpassPair diffuse = diffuse_;
  // Each side gets a quarter of the other through the cross all-pass, then both are diffused;
  // every call advances the filter states by one frame.
  const auto step = [&](Lanes frame, Lanes swapped) {
    return diffuse.Process(frame + kCrossBleed * cross.Process(swapped));
  };
  int n = 0;
  for (; n + kLaneCount <= frames; n += kLaneCount) {
    const Lanes l = LoadLanes(&refL_[n]);
    const Lanes r = LoadLanes(&refR_[n]);
    // Indices 0 to 3 pick from l and 4 to 7 from r, so frames01 holds l0, r0, l1, r1 and swapped01
    // holds r0, l0, r1, l1.
    const Lanes frames01 = __builtin_shufflevector(l, r, 0, 4, 1, 5);
    const Lanes frames23 = __builtin_shufflevector(l, r, 2, 6, 3, 7);
    const Lanes swapped01 = __builtin_shufflevector(l, r, 4, 0, 5, 1);
    const Lanes swapped23 = __builtin_shufflevector(l, r, 6, 2, 7, 3);
    const Lanes d0 = step(frames01, swapped01);
    // The second frame moves down to lanes 0 and 1, the only ones with filter coefficients; the
    // four steps must run in frame order.
    const Lanes d1 = step(__builtin_shufflevector(frames01, frames01, 2, 3, 2, 3),
                          __builtin_shufflevector(swapped01, swapped01, 2, 3, 2, 3));
    const Lanes d2 = step(frames23, swapped23);
    const Lanes d3 = step(__builtin_shufflevector(frames23, frames23, 2, 3, 2, 3),
                          __builtin_shufflevector(swapped23, swapped23, 2, 3, 2, 3));
    StoreLanes(Lanes{d0[0], d1[0], d2[0], d3[0]}, &refL_[n]);
    refR_[n] = lrDelay_.Push(d0[1]);
    refR_[n + 1] = lrDelay_.Push(d1[1]);
    refR_[n + 2] = lrDelay_.Push(d2[1]);
    refR_[n + 3] = lrDelay_.Push(d3[1]);
  }
  for (; n < frames; ++n) {
    const float refL = refL_[n];
    const float refR = refR_[n];
    const Lanes diffused = step(Lanes{refL, refR, 0.0f, 0.0f}, Lanes{refR, refL, 0.0f, 0.0f});
    refL_[n] = diffused[0];
    refR_[n] = lrDelay_.Push(diffused[1]);
  }
  // The vector loop left neighbouring frames in the spare lanes; they are cleared so that none of
  // it carries into the next block.
  cross.ClearSpareLanes();
  diffuse.ClearSpareLanes();
  cross_ = cross;
  diffuse_ = diffuse;
  LimitAndMixBlock(output_, refL_.data(), refR_.data(), inL, inR, outL, outR, frames);
}

}  // namespace audio::dsp
