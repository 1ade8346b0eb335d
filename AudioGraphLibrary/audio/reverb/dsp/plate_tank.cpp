/*
 * Renders a stereo plate tail from the mono sum of its input. The setters store each parameter and
 * push the value derived from it into filters, LFOs or tank halves. OnSampleRateChanged sizes the
 * storage, replays the stored parameters at the new rate and then clears the signal state. Process
 * cuts the caller's buffer into blocks of at most blockFrames_ and ProcessBlock takes each one
 * through the stages. Delay lines, filters, LFOs and the two feedback values carry the signal from
 * one block to the next.
 */
#include "audio/reverb/dsp/plate_tank.h"

#include <algorithm>
#include <cmath>

#include "audio/reverb/dsp/denormal.h"

namespace audio::dsp {
namespace {

// Dattorro's delay lengths (given in samples at 29761 Hz) converted to ms.
constexpr double kRefRate = 29761.0;
// Storing times instead of sample counts lets the tank keep its proportions at other rates: 142
// samples become 4.77 ms, which is 210 samples at 44100 Hz.
constexpr float Ms(double samples) { return static_cast<float>(samples * 1000.0 / kRefRate); }

constexpr std::array<float, 4> kDiffuserMs = {Ms(142), Ms(107), Ms(379), Ms(277)};
constexpr std::array<float, 4> kDiffuserFeedback = {0.75f, 0.75f, 0.625f, 0.625f};
constexpr TankHalf::Layout kHalfA = {Ms(672), Ms(4453), Ms(1800), Ms(3720)};
constexpr TankHalf::Layout kHalfB = {Ms(908), Ms(4217), Ms(2656), Ms(3163)};
constexpr float kDecayDiffusion1 = 0.7f;
constexpr float kDecayDiffusion2 = 0.5f;
constexpr double kExcursionAtRef = 2.0;  // samples at 29761 Hz
constexpr float kOutputGain = 0.6f;

// Dattorro's output taps (ms at 29761 Hz): each side reads mostly from the
// half the other side's input went through.
using Line = TankHalf::Line;
// Four taps come from half 1 and three, all subtracted, from half 0. The right table swaps the
// halves and uses other positions, so the sides differ although the tank is fed in mono.
constexpr std::array<TankTap, 7> kLeftTaps = {{{1, Line::kDelay1, Ms(266), 1.0f},
                                               {1, Line::kDelay1, Ms(2974), 1.0f},
                                               {1, Line::kAllpass, Ms(1913), -1.0f},
                                               {1, Line::kDelay2, Ms(1996), 1.0f},
                                               {0, Line::kDelay1, Ms(1990), -1.0f},
                                               {0, Line::kAllpass, Ms(187), -1.0f},
                                               {0, Line::kDelay2, Ms(1066), -1.0f}}};
constexpr std::array<TankTap, 7> kRightTaps = {{{0, Line::kDelay1, Ms(353), 1.0f},
                                                {0, Line::kDelay1, Ms(3627), 1.0f},
                                                {0, Line::kAllpass, Ms(1228), -1.0f},
                                                {0, Line::kDelay2, Ms(2673), 1.0f},
                                                {1, Line::kDelay1, Ms(2111), -1.0f},
                                                {1, Line::kAllpass, Ms(335), -1.0f},
                                                {1, Line::kDelay2, Ms(121), -1.0f}}};

}  // namespace

// Allocates for the default rate at once, so the tank can run before SetSampleRate is called.
// Inside a constructor the virtual call resolves to this class's own version.
PlateTank::PlateTank() : leftTaps_(kLeftTaps), rightTaps_(kRightTaps) {
  OnSampleRateChanged();
}

// The order matters: the halves are allocated before the taps are resolved against them, and the
// block limit and decay are then read from the result.
void PlateTank::OnSampleRateChanged() {
  const double rate = SampleRate();
  // At 44100 Hz the swing is 2.96 samples, so 3 + 1 = 4 are reserved. The room is a rounded-up
  // whole number, while excursion_ keeps the fraction.
  const int excursion = static_cast<int>(std::ceil(kExcursionAtRef * rate / kRefRate)) + 1;
  excursion_ = static_cast<float>(kExcursionAtRef * rate / kRefRate);
  halves_[0].Allocate(kHalfA, rate, 1.0f, excursion);
  halves_[1].Allocate(kHalfB, rate, 1.0f, excursion);
  for (TankHalf& half : halves_) half.SetDiffusion(-kDecayDiffusion1, kDecayDiffusion2);
  leftTaps_.Resolve(halves_);
  rightTaps_.Resolve(halves_);
  blockFrames_ = std::min({kBlockFrames, halves_[0].MaxBlockFrames(), halves_[1].MaxBlockFrames(),
                           leftTaps_.MaxBlockFrames(halves_), rightTaps_.MaxBlockFrames(halves_)});
  for (int i = 0; i < 4; ++i) {
    const int length = std::max(MsToSamples(kDiffuserMs[i]), 1);
    diffusers_[i].Allocate(length);
    // Allocate re-applies the length held before, so the new length has to be set after it.
    diffusers_[i].SetLength(length);
    diffusers_[i].SetFeedback(kDiffuserFeedback[i]);
  }
  preDelay_.Allocate(MsToSamples(kMaxPreDelayMs) + 2);
  // These calls feed the stored values back through their setters, because the lengths and
  // coefficients depend on the rate.
  SetPreDelay(preDelayMs_);
  SetDamp(dampHz_);
  SetOutputDamp(outputDampHz_);
  SetDcCut(dcCutHz_);
  UpdateSpin();
  UpdateDecay();
  Mute();
}

void PlateTank::SetRt60(float seconds) {
  rt60_ = std::max(seconds, 0.01f);
  UpdateDecay();
}

void PlateTank::SetPreDelay(float ms) {
  preDelayMs_ = std::clamp(ms, 0.0f, kMaxPreDelayMs);
  // Even 0 ms gives the line a length of one sample.
  preDelay_.SetLength(std::max(MsToSamples(preDelayMs_), 1));
  MuteIfWanted();
}

void PlateTank::SetDamp(float hz) {
  dampHz_ = hz;
  for (TankHalf& half : halves_) half.SetDamping(hz);
}

void PlateTank::SetOutputDamp(float hz) {
  outputDampHz_ = hz;
  outputDampL_.SetLowPass(hz, SampleRate());
  outputDampR_.SetLowPass(hz, SampleRate());
}

void PlateTank::SetDcCut(float hz) {
  dcCutHz_ = hz;
  dcCut_.SetHighPass(hz, SampleRate());
}

void PlateTank::SetSpin(float hz) {
  spin_ = std::max(hz, 0.0f);
  UpdateSpin();
}

void PlateTank::SetSpinDifference(float relative) {
  spinDifference_ = relative;
  UpdateSpin();
}

void PlateTank::UpdateSpin() {
  lfoA_.SetFrequency(spin_, SampleRate());
  // With a spin of 1 Hz and a difference of 0.1 the LFOs run at 1 and 1.1 Hz, so they come back
  // into step only every 10 seconds.
  lfoB_.SetFrequency(spin_ * (1.0f + spinDifference_), SampleRate());
}

void PlateTank::UpdateDecay() {
  // A full circuit passes both halves and four decay gains.
  const double circuit = halves_[0].LoopSeconds() + halves_[1].LoopSeconds();
  // A 60 dB fall is a factor of 10^-3, spread here over rt60_ and split evenly among the four
  // gains. For a 0.5 s circuit and an rt60_ of 1 s each gain is 0.42, which makes 30 dB per
  // circuit and 60 dB after two.
  const float decay = static_cast<float>(std::pow(10.0, -3.0 * circuit / (4.0 * rt60_)));
  // The cap keeps the loop gain below one however long the requested decay is.
  for (TankHalf& half : halves_) half.SetDecay(std::min(decay, 0.9999f));
}

// Clears the signal held in the tank but leaves the parameters and the LFO phases alone.
void PlateTank::Mute() {
  for (TankHalf& half : halves_) half.Clear();
  for (SchroederAllpass& diffuser : diffusers_) diffuser.Clear();
  preDelay_.Clear();
  dcCut_.Mute();
  outputDampL_.Mute();
  outputDampR_.Mute();
  feedbackA_ = feedbackB_ = 0.0f;
}

void PlateTank::Process(const float* inL, const float* inR, float* outL, float* outR, int frames) {
  // The step is blockFrames_, which must be at least 1 for the loop to advance. With a value of
  // 32, 100 frames run as 32, 32, 32 and 4.
  for (int start = 0; start < frames; start += blockFrames_) {
    const int count = std::min(blockFrames_, frames - start);
    ProcessBlock(inL + start, inR + start, outL + start, outR + start, count);
  }
}

void PlateTank::ProcessBlock(const float* inL, const float* inR, float* outL, float* outR,
                             int frames) {
  // Stage by stage over the block: the input, each tank half, the taps.
  FirstOrderFilter dcCut = dcCut_;
  // Halving the sum keeps equal sides at their own level; sides of opposite sign cancel and send
  // nothing into the tank.
  for (int n = 0; n < frames; ++n) input_[n] = dcCut.Process(preDelay_.Push(0.5f * (inL[n] + inR[n])));
  dcCut_ = dcCut;
  for (SchroederAllpass& diffuser : diffusers_) diffuser.ProcessBlock(input_.data(), frames);

  std::array<float, kBlockFrames> inA, inB, modA, modB;
  // Each LFO advances once per frame, so the modulation doesn't depend on how the buffer is cut
  // into blocks.
  for (int n = 0; n < frames; ++n) {
    modA[n] = excursion_ * lfoA_.Next();
    modB[n] = excursion_ * lfoB_.Next();
  }
  std::copy(input_.begin(), input_.begin() + frames, inA.begin());
  std::copy(input_.begin(), input_.begin() + frames, inB.begin());
  RunFigureEight(halves_[0], halves_[1], inA.data(), inB.data(), modA.data(), modB.data(),
                 feedbackA_, feedbackB_, frames);

  leftTaps_.SumBlock(halves_, wetL_.data(), frames);
  rightTaps_.SumBlock(halves_, wetR_.data(), frames);
  // Local copies keep the filters' state in registers.
  FirstOrderFilter outputDampL = outputDampL_, outputDampR = outputDampR_;
  for (int n = 0; n < frames; ++n) {
    wetL_[n] = outputDampL.Process(wetL_[n] * kOutputGain);
    wetR_[n] = outputDampR.Process(wetR_[n] * kOutputGain);
  }
  outputDampL_ = outputDampL;
  outputDampR_ = outputDampR;
  // The dry part comes from the caller's input, which is still needed here. Nothing may write to
  // the outputs earlier, since they may be the same buffers.
  MixBlock(wetL_.data(), wetR_.data(), inL, inR, outL, outR, frames);
}

}  // namespace audio::dsp
