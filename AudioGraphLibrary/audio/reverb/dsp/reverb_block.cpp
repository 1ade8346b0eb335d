#include "audio/reverb/dsp/reverb_block.h"

#include <algorithm>
#include <cmath>

#include "audio/reverb/dsp/lanes.h"
#include "audio/reverb/dsp/stereo_band_limit.h"

namespace audio::dsp {

void ReverbBlock::SetSampleRate(double rate) {
  sampleRate_ = rate > 0.0 ? rate : 44100.0;
  OnSampleRateChanged();
}

void ReverbBlock::SetWet(float decibels) {
  wetDecibels_ = decibels;
  wet_ = std::pow(10.0f, decibels / 20.0f);
  UpdateMix();
}

void ReverbBlock::SetDryRatio(float ratio) {
  dry_ = ratio;
}

void ReverbBlock::SetWidth(float width) {
  width_ = width;
  UpdateMix();
}

int ReverbBlock::MsToSamples(double ms) const {
  return static_cast<int>(std::lround(std::max(ms, 0.0) * sampleRate_ / 1000.0));
}

void ReverbBlock::MixBlock(const float* wetL, const float* wetR, const float* inL, const float* inR,
                           float* outL, float* outR, int frames) const {
  for (int n = 0; n < frames; ++n) {
    const float l = wet1_ * wetL[n] + wet2_ * wetR[n] + dry_ * inL[n];
    const float r = wet1_ * wetR[n] + wet2_ * wetL[n] + dry_ * inR[n];
    outL[n] = l;
    outR[n] = r;
  }
}

void ReverbBlock::LimitAndMixBlock(StereoBandLimit& band, const float* wetL, const float* wetR,
                                   const float* inL, const float* inR, float* outL, float* outR,
                                   int frames) const {
  // The band steps frame by frame with the two sides in lanes 0 and 1; four
  // frames at a time are turned between sides and frames in registers, and
  // the mix runs across the four frames, with MixBlock's operations per side.
  // Lanes 2 and 3 carry a neighbouring frame along, which nothing reads.
  StereoBandLimit local = band;  // see StereoBandLimit::Process
  const float wet1 = wet1_, wet2 = wet2_, dry = dry_;
  int n = 0;
  for (; n + kLaneCount <= frames; n += kLaneCount) {
    const Lanes l = LoadLanes(wetL + n);
    const Lanes r = LoadLanes(wetR + n);
    const Lanes frames01 = __builtin_shufflevector(l, r, 0, 4, 1, 5);
    const Lanes frames23 = __builtin_shufflevector(l, r, 2, 6, 3, 7);
    const Lanes y0 = local.Step(frames01);
    const Lanes y1 = local.Step(__builtin_shufflevector(frames01, frames01, 2, 3, 2, 3));
    const Lanes y2 = local.Step(frames23);
    const Lanes y3 = local.Step(__builtin_shufflevector(frames23, frames23, 2, 3, 2, 3));
    const Lanes y01 = __builtin_shufflevector(y0, y1, 0, 4, 1, 5);
    const Lanes y23 = __builtin_shufflevector(y2, y3, 0, 4, 1, 5);
    const Lanes limitedL = __builtin_shufflevector(y01, y23, 0, 1, 4, 5);
    const Lanes limitedR = __builtin_shufflevector(y01, y23, 2, 3, 6, 7);
    StoreLanes((wet1 * limitedL + wet2 * limitedR) + dry * LoadLanes(inL + n), outL + n);
    StoreLanes((wet1 * limitedR + wet2 * limitedL) + dry * LoadLanes(inR + n), outR + n);
  }
  for (; n < frames; ++n) {
    const Lanes y = local.Step(Lanes{wetL[n], wetR[n], 0.0f, 0.0f});
    outL[n] = (wet1 * y[0] + wet2 * y[1]) + dry * inL[n];
    outR[n] = (wet1 * y[1] + wet2 * y[0]) + dry * inR[n];
  }
  local.ClearSpareLanes();
  band = local;
}

void ReverbBlock::UpdateMix() {
  // Width 1 keeps the sides apart, 0 folds them to mono, above 1 the other
  // side is subtracted and the image gets wider.
  wet1_ = wet_ * (width_ / 2.0f + 0.5f);
  wet2_ = wet_ * ((1.0f - width_) / 2.0f);
}

}  // namespace audio::dsp
