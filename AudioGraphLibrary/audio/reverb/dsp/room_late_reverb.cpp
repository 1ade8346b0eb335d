/*
 * Renders a stereo room tail in which left and right stay separate until they meet in the tank.
 * Each block is pre-delayed, bass-boosted and diffused per side, run through the two cross-coupled
 * halves, tapped, diffused again, damped and mixed with the dry input. Storage is allocated only
 * in OnSampleRateChanged, for the largest size and wander, so the other setters work within it. A
 * change of size goes through UpdateLengths, which also renews the taps, the block limit and the
 * decay gains. Signal state lives in the members between blocks, while the side and wet arrays are
 * scratch.
 */
#include "audio/reverb/dsp/room_late_reverb.h"

#include <algorithm>
#include <cmath>

namespace audio::dsp {
namespace {

// Tank and diffuser lengths in ms at room size 1.
constexpr TankHalf::Layout kHalfA = {8.9f, 37.3f, 14.1f, 29.3f};
// The lengths of the two halves add up to almost the same time, 89.6 and 89.4 ms, though no length
// in one equals its counterpart in the other.
constexpr TankHalf::Layout kHalfB = {11.7f, 34.1f, 17.9f, 25.7f};
constexpr std::array<float, 3> kDiffuserMsL = {4.1f, 2.9f, 7.3f};
constexpr std::array<float, 3> kDiffuserMsR = {4.4f, 3.2f, 7.9f};
constexpr std::array<float, 2> kOutDiffuserMsL = {3.7f, 1.9f};
constexpr std::array<float, 2> kOutDiffuserMsR = {3.3f, 2.3f};
constexpr float kTankDiffusion1 = 0.6f;
constexpr float kTankDiffusion2 = 0.5f;
// Wander 1 moves an all-pass by this many samples at 44.1 kHz.
constexpr float kWanderSamples = 10.0f;
// Also fixes the modulation room reserved at allocation, so raising it costs delay storage.
constexpr float kMaxWander = 2.0f;
constexpr float kMinSize = 0.1f;

using Line = TankHalf::Line;
// Each side takes two taps from either half, and the right table swaps the halves. The gains add
// up to 1.0 on both sides (0.6 + 0.5 - 0.4 + 0.3).
constexpr std::array<TankTap, 4> kLeftTaps = {{{0, Line::kDelay1, 9.7f, 0.6f},
                                               {1, Line::kDelay2, 13.1f, 0.5f},
                                               {1, Line::kAllpass, 5.3f, -0.4f},
                                               {0, Line::kDelay2, 21.9f, 0.3f}}};
constexpr std::array<TankTap, 4> kRightTaps = {{{1, Line::kDelay1, 11.3f, 0.6f},
                                                {0, Line::kDelay2, 15.7f, 0.5f},
                                                {0, Line::kAllpass, 6.1f, -0.4f},
                                                {1, Line::kDelay2, 19.3f, 0.3f}}};

}  // namespace

// The members already hold their default values here, so this first setup applies them at the
// default rate.
RoomLateReverb::RoomLateReverb() : leftTaps_(kLeftTaps), rightTaps_(kRightTaps) {
  OnSampleRateChanged();
}

void RoomLateReverb::OnSampleRateChanged() {
  const double rate = SampleRate();
  // Reserves for the widest wander instead of the current one: 20 + 1 = 21 samples at 44100 Hz, 22
  // + 1 = 23 at 48000 Hz.
  const int excursion = static_cast<int>(std::ceil(kWanderSamples * kMaxWander * rate / 44100.0)) + 1;
  halves_[0].Allocate(kHalfA, rate, kMaxSize, excursion);
  halves_[1].Allocate(kHalfB, rate, kMaxSize, excursion);
  // Generic because the input chains have three all-passes and the output chains two, which makes
  // them different array types.
  auto sizeChain = [this](auto& chain, const auto& ms) {
    for (size_t i = 0; i < chain.size(); ++i) chain[i].Allocate(MsToSamples(ms[i] * kMaxSize) + 2);
  };
  sizeChain(diffuserL_, kDiffuserMsL);
  sizeChain(diffuserR_, kDiffuserMsR);
  sizeChain(outDiffuserL_, kOutDiffuserMsL);
  sizeChain(outDiffuserR_, kOutDiffuserMsR);
  preDelay_.Allocate(SampleRate());
  // Needs the halves allocated above. The wander depths need no call here, since ProcessBlock
  // scales them by the rate for each block.
  UpdateLengths();
  SetInputDiffusion(inputDiffusion_);
  SetOutputDiffusion(outputDiffusion_);
  for (TankHalf& half : halves_) half.SetDiffusion(kTankDiffusion1, kTankDiffusion2);
  SetSpin(spin_);
  SetSpin2(spin2_);
  SetDamp(dampHz_);
  SetOutputDamp(outputDampHz_);
  SetDamp2(damp2Hz_);
  Mute();
}

// Must run in this order: scaling the halves changes what the taps resolve to, which block length
// is allowed and how long a circuit takes.
void RoomLateReverb::UpdateLengths() {
  for (TankHalf& half : halves_) half.SetScale(size_);
  leftTaps_.Resolve(halves_);
  rightTaps_.Resolve(halves_);
  // Small rooms shorten the lines, so the block may have to shrink with them; the limit is taken
  // again after each change of size.
  blockFrames_ = std::min({kBlockFrames, halves_[0].MaxBlockFrames(), halves_[1].MaxBlockFrames(),
                           leftTaps_.MaxBlockFrames(halves_), rightTaps_.MaxBlockFrames(halves_)});
  for (size_t i = 0; i < diffuserL_.size(); ++i) {
    diffuserL_[i].SetLength(std::max(MsToSamples(kDiffuserMsL[i]), 1));
    diffuserR_[i].SetLength(std::max(MsToSamples(kDiffuserMsR[i]), 1));
  }
  for (size_t i = 0; i < outDiffuserL_.size(); ++i) {
    outDiffuserL_[i].SetLength(std::max(MsToSamples(kOutDiffuserMsL[i]), 1));
    outDiffuserR_[i].SetLength(std::max(MsToSamples(kOutDiffuserMsR[i]), 1));
  }
  // A new size changes the circuit time, so the gains are recomputed to hold the same rt60_.
  UpdateDecay();
}

// Without mute-on-change the old tail stays in the lines and plays on through the new lengths.
void RoomLateReverb::SetRSFactor(float size) {
  size_ = std::clamp(size, kMinSize, kMaxSize);
  UpdateLengths();
  MuteIfWanted();
}

void RoomLateReverb::SetPreDelay(float ms) {
  preDelay_.SetDelayMs(ms);
}

void RoomLateReverb::SetRt60(float seconds) {
  rt60_ = std::max(seconds, 0.01f);
  UpdateDecay();
}

void RoomLateReverb::UpdateDecay() {
  const double circuit = halves_[0].LoopSeconds() + halves_[1].LoopSeconds();
  // Takes the fourth root of the loss wanted per circuit. With a 0.2 s circuit and an rt60_ of 2 s
  // each gain is 0.84, four of them make 0.5 or 6 dB, and ten circuits give 60 dB in 2 s.
  const float decay = static_cast<float>(std::pow(10.0, -3.0 * circuit / (4.0 * rt60_)));
  for (TankHalf& half : halves_) half.SetDecay(std::min(decay, 0.9999f));
}

void RoomLateReverb::SetInputDiffusion(float g) {
  // The all-passes feed their own output back with this gain, so it has to stay below 1 to die
  // away. At 0 each one is a plain delay.
  inputDiffusion_ = std::clamp(g, 0.0f, 0.95f);
  for (size_t i = 0; i < diffuserL_.size(); ++i) {
    diffuserL_[i].SetFeedback(inputDiffusion_);
    diffuserR_[i].SetFeedback(inputDiffusion_);
  }
}

void RoomLateReverb::SetOutputDiffusion(float g) {
  outputDiffusion_ = std::clamp(g, 0.0f, 0.95f);
  for (size_t i = 0; i < outDiffuserL_.size(); ++i) {
    outDiffuserL_[i].SetFeedback(outputDiffusion_);
    outDiffuserR_[i].SetFeedback(outputDiffusion_);
  }
}

void RoomLateReverb::SetSpin(float hz) {
  spin_ = std::max(hz, 0.0f);
  lfo1_.SetFrequency(spin_, SampleRate());
}

void RoomLateReverb::SetSpin2(float hz) {
  // A NaN or infinite rate is stored as 0, so it never reaches the LFO.
  spin2_ = std::isfinite(hz) ? std::max(hz, 0.0f) : 0.0f;
  lfo2_.SetFrequency(spin2_, SampleRate());
}

void RoomLateReverb::SetWander(float wander) {
  // The upper bound matches the room reserved in OnSampleRateChanged; a wider swing would read
  // beyond it. The new depth takes effect with the next block.
  wander_ = std::clamp(wander, 0.0f, kMaxWander);
}

void RoomLateReverb::SetWander2(float wander) {
  wander2_ = std::clamp(wander, 0.0f, kMaxWander);
}

void RoomLateReverb::SetDamp(float hz) {
  dampHz_ = hz;
  for (TankHalf& half : halves_) half.SetDamping(hz);
}

void RoomLateReverb::SetOutputDamp(float hz) {
  outputDampHz_ = hz;
  outputDampL_.SetLowPass(hz, SampleRate());
  outputDampR_.SetLowPass(hz, SampleRate());
}

void RoomLateReverb::SetDamp2(float hz) {
  damp2Hz_ = hz;
  bassBandL_.SetLowPass(hz, SampleRate());
  bassBandR_.SetLowPass(hz, SampleRate());
}

// The amount is added on top of the direct signal, so the limit of 4 raises the lowest frequencies
// by a factor of up to 5, about 14 dB.
void RoomLateReverb::SetBassBoost(float amount) {
  // Outside the tank loop, so any boost only colours and never destabilises.
  bassBoost_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 4.0f) : 0.0f;
}

void RoomLateReverb::Mute() {
  for (TankHalf& half : halves_) half.Clear();
  // The chains are cleared in two loops because a braced list of pointers needs a single type, and
  // the arrays differ in length.
  for (auto* chain : {&diffuserL_, &diffuserR_})
    for (SchroederAllpass& allpass : *chain) allpass.Clear();
  for (auto* chain : {&outDiffuserL_, &outDiffuserR_})
    for (SchroederAllpass& allpass : *chain) allpass.Clear();
  preDelay_.Clear();
  bassBandL_.Mute();
  bassBandR_.Mute();
  outputDampL_.Mute();
  outputDampR_.Mute();
  feedbackA_ = feedbackB_ = 0.0f;
}

void RoomLateReverb::Process(const float* inL, const float* inR, float* outL, float* outR,
                             int frames) {
  for (int start = 0; start < frames; start += blockFrames_) {
    const int count = std::min(blockFrames_, frames - start);
    ProcessBlock(inL + start, inR + start, outL + start, outR + start, count);
  }
}

void RoomLateReverb::ProcessBlock(const float* inL, const float* inR, float* outL, float* outR,
                                  int frames) {
  // Stage by stage over the block wherever no feedback runs through: each
  // sample still meets the same operations in the same order.
  // Filters outside the tank run on local copies, whose state stays in
  // registers instead of memory the stores might alias.
  FirstOrderFilter bassBandL = bassBandL_, bassBandR = bassBandR_;
  // Works on copies, because the untouched input is needed again for the dry part of the mix.
  std::copy(inL, inL + frames, sideL_.begin());
  std::copy(inR, inR + frames, sideR_.begin());
  preDelay_.DelayBlock(sideL_.data(), sideR_.data(), frames);
  // The low-passed band is added back to the full signal. The filters run even when the boost is
  // 0, so their state is current when it is turned up.
  for (int n = 0; n < frames; ++n) {
    float l = sideL_[n];
    float r = sideR_[n];
    l += bassBoost_ * bassBandL.Process(l);
    r += bassBoost_ * bassBandR.Process(r);
    sideL_[n] = l;
    sideR_[n] = r;
  }
  bassBandL_ = bassBandL;
  bassBandR_ = bassBandR;
  for (auto& diffuser : diffuserL_) diffuser.ProcessBlock(sideL_.data(), frames);
  for (auto& diffuser : diffuserR_) diffuser.ProcessBlock(sideR_.data(), frames);

  // Depths are in samples, so scaling by the rate keeps the swing equal in time: a wander of 0.2
  // moves 2 samples at 44100 Hz and 2.18 at 48000 Hz.
  const float rateScale = static_cast<float>(SampleRate() / 44100.0);
  const float depth1 = wander_ * kWanderSamples * rateScale;
  const float depth2 = wander2_ * kWanderSamples * rateScale;
  std::array<float, kBlockFrames> mod1, mod2;
  for (int n = 0; n < frames; ++n) {
    mod1[n] = depth1 * lfo1_.Next();
    mod2[n] = depth2 * lfo2_.Next();
  }
  // Left enters the first half and right the second. The feedback members hand the crossing signal
  // on to the next block.
  RunFigureEight(halves_[0], halves_[1], sideL_.data(), sideR_.data(), mod1.data(), mod2.data(),
                 feedbackA_, feedbackB_, frames);
  // The taps read the lines the tank has just filled, so this has to follow the tank run for the
  // same block.
  leftTaps_.SumBlock(halves_, wetL_.data(), frames);
  rightTaps_.SumBlock(halves_, wetR_.data(), frames);

  for (auto& diffuser : outDiffuserL_) diffuser.ProcessBlock(wetL_.data(), frames);
  for (auto& diffuser : outDiffuserR_) diffuser.ProcessBlock(wetR_.data(), frames);
  FirstOrderFilter outputDampL = outputDampL_, outputDampR = outputDampR_;
  for (int n = 0; n < frames; ++n) {
    wetL_[n] = outputDampL.Process(wetL_[n]);
    wetR_[n] = outputDampR.Process(wetR_[n]);
  }
  // The local copies must be written back, or the next block would start from stale filter state
  // and click.
  outputDampL_ = outputDampL;
  outputDampR_ = outputDampR;
  MixBlock(wetL_.data(), wetR_.data(), inL, inR, outL, outR, frames);
}

}  // namespace audio::dsp
