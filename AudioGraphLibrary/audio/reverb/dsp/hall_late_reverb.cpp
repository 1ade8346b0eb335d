#include "audio/reverb/dsp/hall_late_reverb.h"

#include <algorithm>
#include <cmath>

#include "audio/reverb/dsp/lanes.h"

namespace audio::dsp {
namespace {

// Mutually prime-ish lengths in ms at size 1, so no two lines ring together.
constexpr std::array<float, HallLateReverb::kLines> kLineMs = {
    97.3f, 109.1f, 121.7f, 134.3f, 147.9f, 161.1f, 173.7f, 187.3f};
constexpr std::array<float, HallLateReverb::kLines> kLineAllpassMs = {
    11.3f, 13.1f, 7.9f, 9.7f, 14.9f, 8.3f, 12.1f, 10.7f};
constexpr std::array<float, 4> kDiffuserMsL = {4.77f, 3.59f, 12.73f, 9.31f};
constexpr std::array<float, 4> kDiffuserMsR = {4.93f, 3.71f, 13.07f, 9.59f};
// Signs with which the lines reach each output side.
constexpr std::array<float, HallLateReverb::kLines> kOutSignL = {1, -1, 1, 1, -1, 1, -1, -1};
constexpr std::array<float, HallLateReverb::kLines> kOutSignR = {1, 1, -1, 1, 1, -1, -1, 1};
constexpr float kMaxExcursionSamplesAt44k = 40.0f;
static_assert(HallLateReverb::kLines % kLaneCount == 0, "the lines fill whole vectors");
constexpr float kMinSize = 0.05f;

constexpr float kHadamardScale = 0.35355339f;  // 1 / sqrt(8)

// The feedback matrix on one frame's (or four frames') eight line states: a
// fast Walsh-Hadamard transform in three stages of sums and differences,
// scaled, with the side's input added, as each line is to take it.
template <typename T>
void FeedbackMatrix(const T (&state)[HallLateReverb::kLines], T sideL, T sideR,
                    T (&pushed)[HallLateReverb::kLines]) {
  T first[HallLateReverb::kLines], second[HallLateReverb::kLines];
  for (int j = 0; j < HallLateReverb::kLines; j += 2) {
    first[j] = state[j] + state[j + 1];
    first[j + 1] = state[j] - state[j + 1];
  }
  for (int j : {0, 1, 4, 5}) {
    second[j] = first[j] + first[j + 2];
    second[j + 2] = first[j] - first[j + 2];
  }
  for (int j = 0; j < HallLateReverb::kLines / 2; ++j) {
    const T side = (j & 1) ? sideR : sideL;  // so is j + 4's
    pushed[j] = (second[j] + second[j + 4]) * kHadamardScale + side;
    pushed[j + 4] = (second[j] - second[j + 4]) * kHadamardScale + side;
  }
}

}  // namespace

HallLateReverb::HallLateReverb() {
  OnSampleRateChanged();
}

void HallLateReverb::OnSampleRateChanged() {
  const double rate = SampleRate();
  const int excursion = static_cast<int>(std::ceil(kMaxExcursionSamplesAt44k * rate / 44100.0));
  for (int i = 0; i < kLines; ++i) {
    Line& line = lines_[i];
    line.delay.Allocate(MsToSamples(kLineMs[i] * kMaxSize) + excursion + 4);
    line.allpass.Allocate(MsToSamples(kLineAllpassMs[i] * kMaxSize) + 2);
    lfo_.SetPhase(i, 2.0 * M_PI * i / kLines);
  }
  for (int i = 0; i < 4; ++i) {
    diffuserL_[i].Allocate(MsToSamples(kDiffuserMsL[i]) + 2);
    diffuserR_[i].Allocate(MsToSamples(kDiffuserMsR[i]) + 2);
    diffuserL_[i].SetLength(MsToSamples(kDiffuserMsL[i]));
    diffuserR_[i].SetLength(MsToSamples(kDiffuserMsR[i]));
  }
  preDelay_.Allocate(SampleRate());
  SetInputDiffusion(inputDiffusion_);
  SetApFeedback(apFeedback_);
  SetOutputLpf(lpfHz_);
  SetOutputHpf(hpfHz_);
  UpdateLengths();  // also the crossovers, decay and modulation
  Mute();
}

void HallLateReverb::SetRSFactor(float size) {
  size_ = std::clamp(size, kMinSize, kMaxSize);
  UpdateLengths();
  MuteIfWanted();
}

void HallLateReverb::SetPreDelay(float ms) {
  preDelay_.SetDelayMs(ms);
}

void HallLateReverb::SetInputDiffusion(float g) {
  inputDiffusion_ = std::clamp(g, 0.0f, 0.95f);
  for (int i = 0; i < 4; ++i) {
    diffuserL_[i].SetFeedback(inputDiffusion_);
    diffuserR_[i].SetFeedback(inputDiffusion_);
  }
}

void HallLateReverb::SetApFeedback(float g) {
  apFeedback_ = std::clamp(g, 0.0f, 0.95f);
  for (Line& line : lines_) line.allpass.SetFeedback(apFeedback_);
}

void HallLateReverb::SetXoverLow(float hz) {
  xoverLow_ = hz;
  FirstOrderFilter filter;
  filter.SetLowPass(xoverLow_, SampleRate());
  lowSplit_ = filter.coefficients();
  UpdateShelves();
}

void HallLateReverb::SetXoverHigh(float hz) {
  xoverHigh_ = hz;
  FirstOrderFilter filter;
  filter.SetLowPass(xoverHigh_, SampleRate());
  highSplit_ = filter.coefficients();
  UpdateShelves();
}

void HallLateReverb::SetRt60(float seconds) {
  rt60_ = std::max(seconds, 0.01f);
  UpdateDecay();
}

void HallLateReverb::SetRt60FactorLow(float factor) {
  rt60FactorLow_ = std::max(factor, 0.01f);
  UpdateDecay();
}

void HallLateReverb::SetRt60FactorHigh(float factor) {
  rt60FactorHigh_ = std::max(factor, 0.01f);
  UpdateDecay();
}

void HallLateReverb::SetSpin(float hz) {
  spin_ = std::max(hz, 0.0f);
  UpdateModulation();
}

void HallLateReverb::SetWander(float wander) {
  wander_ = std::max(wander, 0.0f);
}

void HallLateReverb::SetSpinFactor(float factor) {
  spinFactor_ = std::max(factor, 0.0f);
  UpdateModulation();
}

void HallLateReverb::SetLfoFactor(float factor) {
  lfoFactor_ = std::max(factor, 0.0f);
}

void HallLateReverb::SetOutputLpf(float hz) {
  lpfHz_ = hz;
  output_.SetHighCut(hz, SampleRate());
}

void HallLateReverb::SetOutputHpf(float hz) {
  hpfHz_ = hz;
  output_.SetLowCut(hz, SampleRate());
}

void HallLateReverb::UpdateLengths() {
  for (int i = 0; i < kLines; ++i) {
    Line& line = lines_[i];
    const int excursion = static_cast<int>(std::ceil(kMaxExcursionSamplesAt44k * SampleRate() / 44100.0));
    const int nominal = std::max(MsToSamples(kLineMs[i] * size_), excursion + 2);
    line.delay.SetLength(nominal + excursion + 2);
    nominal_[i] = static_cast<float>(nominal);
    line.allpass.SetLength(std::max(MsToSamples(kLineAllpassMs[i] * size_), 1));
  }
  SetXoverLow(xoverLow_);
  SetXoverHigh(xoverHigh_);
  UpdateDecay();
  UpdateModulation();
}

void HallLateReverb::UpdateDecay() {
  // A line of length T seconds must lose 60 dB in RT60 seconds: g = 10^(-3 T / RT60).
  // The high band never rings longer than the middle one, which keeps the
  // two shelf filters below unity together.
  const float rtLow = rt60_ * rt60FactorLow_;
  const float rtMid = rt60_;
  const float rtHigh = rt60_ * std::min(rt60FactorHigh_, 1.0f);
  for (int i = 0; i < kLines; ++i) {
    const double seconds = (nominal_[i] + MsToSamples(kLineAllpassMs[i] * size_)) / SampleRate();
    auto gain = [seconds](float rt) {
      return static_cast<float>(std::min(std::pow(10.0, -3.0 * seconds / rt), 0.9999));
    };
    gainLow_[i] = gain(rtLow);
    gainMid_[i] = gain(rtMid);
    gainHighRatio_[i] = gain(rtHigh) / gainMid_[i];
  }
  UpdateShelves();
}

void HallLateReverb::UpdateShelves() {
  // Bass below the low crossover keeps gainLow, the top above the high
  // crossover is scaled by gainHighRatio: the low shelf is
  // mid + (low - mid) L(z) and the high one ratio - (ratio - 1) H(z), with L
  // and H the crossovers' low-passes (b0 + b1 z^-1) / (1 - a1 z^-1). Their
  // product, worked out in double, is the section.
  const double la = lowSplit_.a1, lb0 = lowSplit_.b0, lb1 = lowSplit_.b1;
  const double ha = highSplit_.a1, hb0 = highSplit_.b0, hb1 = highSplit_.b1;
  for (int i = 0; i < kLines; ++i) {
    const double mid = gainMid_[i], low = gainLow_[i], ratio = gainHighRatio_[i];
    const double n0 = mid + (low - mid) * lb0;
    const double n1 = -mid * la + (low - mid) * lb1;
    const double m0 = ratio - (ratio - 1.0) * hb0;
    const double m1 = -ratio * ha - (ratio - 1.0) * hb1;
    shelves_.c0[i] = static_cast<float>(n0 * m0);
    shelves_.c1[i] = static_cast<float>(n0 * m1 + n1 * m0);
    shelves_.c2[i] = static_cast<float>(n1 * m1);
    shelves_.d1[i] = static_cast<float>(la + ha);
    shelves_.d2[i] = static_cast<float>(-la * ha);
  }
}

void HallLateReverb::UpdateModulation() {
  for (int i = 0; i < kLines; ++i)
    lfo_.SetFrequency(i, spin_ * spinFactor_ * (1.0f + 0.137f * i), SampleRate());
}

float HallLateReverb::ModulationDepth() const {
  const float limit = kMaxExcursionSamplesAt44k;
  return std::min(wander_ * lfoFactor_, limit) * static_cast<float>(SampleRate() / 44100.0);
}

void HallLateReverb::Mute() {
  for (Line& line : lines_) {
    line.delay.Clear();
    line.allpass.Clear();
  }
  for (PerLine* state : {&shelves_.x1, &shelves_.x2, &shelves_.y1, &shelves_.y2}) state->fill(0.0f);
  state_.fill(0.0f);
  preDelay_.Clear();
  for (int i = 0; i < 4; ++i) {
    diffuserL_[i].Clear();
    diffuserR_[i].Clear();
  }
  output_.Mute();
}

int HallLateReverb::BlockFrames(float depth) const {
  // A line is read at least nominal - depth samples back; a block may not be
  // longer, or its reads would reach samples pushed within it. One sample
  // spare covers the LFO's rounding.
  const float shortest = *std::min_element(nominal_.begin(), nominal_.end());
  const int frames = static_cast<int>(shortest - depth) - 2;
  return std::clamp(frames, 1, kBlockFrames);
}

void HallLateReverb::Shelve(int frames) {
  // All eight lines step together, as two vectors whose recurrences overlap;
  // four frames at a time are turned from the rows into frames and back in
  // registers.
  constexpr int kGroups = kLines / kLaneCount;
  Lanes c0[kGroups], c1[kGroups], c2[kGroups], d1[kGroups], d2[kGroups];
  Lanes x1[kGroups], x2[kGroups], y1[kGroups], y2[kGroups];
  for (int g = 0; g < kGroups; ++g) {
    const int first = g * kLaneCount;
    c0[g] = LoadLanes(&shelves_.c0[first]);
    c1[g] = LoadLanes(&shelves_.c1[first]);
    c2[g] = LoadLanes(&shelves_.c2[first]);
    d1[g] = LoadLanes(&shelves_.d1[first]);
    d2[g] = LoadLanes(&shelves_.d2[first]);
    x1[g] = LoadLanes(&shelves_.x1[first]);
    x2[g] = LoadLanes(&shelves_.x2[first]);
    y1[g] = LoadLanes(&shelves_.y1[first]);
    y2[g] = LoadLanes(&shelves_.y2[first]);
  }
  // The last output comes in last, so the recurrence from one frame to the
  // next is one multiply and one addition long.
  auto step = [&](Lanes x, int g) {
    const Lanes y = (c0[g] * x + c1[g] * x1[g] + c2[g] * x2[g] + d2[g] * y2[g]) + d1[g] * y1[g];
    x2[g] = x1[g];
    x1[g] = x;
    y2[g] = y1[g];
    y1[g] = y;
    return FlushDenormalLanes(y);
  };
  int n = 0;
  for (; n + kLaneCount <= frames; n += kLaneCount) {
    Lanes v[kGroups][kLaneCount];
    for (int g = 0; g < kGroups; ++g) {
      for (int k = 0; k < kLaneCount; ++k) v[g][k] = LoadLanes(&current_[g * kLaneCount + k][n]);
      Transpose4(v[g][0], v[g][1], v[g][2], v[g][3]);
    }
    for (int k = 0; k < kLaneCount; ++k)
      for (int g = 0; g < kGroups; ++g) v[g][k] = step(v[g][k], g);
    for (int g = 0; g < kGroups; ++g) {
      Transpose4(v[g][0], v[g][1], v[g][2], v[g][3]);
      for (int k = 0; k < kLaneCount; ++k) StoreLanes(v[g][k], &current_[g * kLaneCount + k][n]);
    }
  }
  for (; n < frames; ++n)
    for (int g = 0; g < kGroups; ++g) {
      Row* rows = &current_[g * kLaneCount];
      const Lanes y = step(Lanes{rows[0][n], rows[1][n], rows[2][n], rows[3][n]}, g);
      for (int k = 0; k < kLaneCount; ++k) rows[k][n] = y[k];
    }
  for (int g = 0; g < kGroups; ++g) {
    const int first = g * kLaneCount;
    StoreLanes(x1[g], &shelves_.x1[first]);
    StoreLanes(x2[g], &shelves_.x2[first]);
    StoreLanes(y1[g], &shelves_.y1[first]);
    StoreLanes(y2[g], &shelves_.y2[first]);
  }
}

void HallLateReverb::FeedBack(int frames) {
  // Each frame's input is the matrix of the states one frame before (the
  // first frame's from the block before) plus the block's input. The matrix
  // is scaled to keep the energy, so the feedback is orthogonal (lossless).
  // It runs on the states in registers, four frames to a vector, straight
  // into the lines, in runs within which none of them wraps.
  std::array<DelayLine*, kLines> delays;
  for (int j = 0; j < kLines; ++j) delays[j] = &lines_[j].delay;
  DelayLine::ExchangeTogether(delays, frames, [&](const std::array<float*, kLines>& stored, int offset, int run) {
    auto oneFrame = [&](int k) {
      const int n = offset + k;
      float state[kLines], pushed[kLines];
      for (int j = 0; j < kLines; ++j) state[j] = n == 0 ? state_[j] : current_[j][n - 1];
      FeedbackMatrix(state, sideL_[n], sideR_[n], pushed);
      for (int j = 0; j < kLines; ++j) stored[j][k] = pushed[j];
    };
    int k = 0;
    if (offset == 0) oneFrame(k++);
    for (; k + kLaneCount <= run; k += kLaneCount) {
      const int n = offset + k;
      Lanes state[kLines], pushed[kLines];
      for (int j = 0; j < kLines; ++j) state[j] = LoadLanes(&current_[j][n - 1]);
      FeedbackMatrix(state, LoadLanes(&sideL_[n]), LoadLanes(&sideR_[n]), pushed);
      for (int j = 0; j < kLines; ++j) StoreLanes(pushed[j], stored[j] + k);
    }
    for (; k < run; ++k) oneFrame(k);
  });
  for (int i = 0; i < kLines; ++i) state_[i] = current_[i][frames - 1];
}

void HallLateReverb::Process(const float* inL, const float* inR, float* outL, float* outR,
                             int frames) {
  // Each sample is computed exactly as one frame at a time would, so the block
  // length changes nothing in the result.
  const float depth = ModulationDepth();
  const int block = BlockFrames(depth);
  for (int start = 0; start < frames; start += block) {
    const int count = std::min(block, frames - start);
    ProcessBlock(inL + start, inR + start, outL + start, outR + start, count, depth);
  }
}

void HallLateReverb::ProcessBlock(const float* inL, const float* inR, float* outL, float* outR,
                                  int frames, float depth) {
  std::copy(inL, inL + frames, sideL_.begin());
  std::copy(inR, inR + frames, sideR_.begin());
  preDelay_.DelayBlock(sideL_.data(), sideR_.data(), frames);
  SchroederAllpass::ProcessSeries(diffuserL_, sideL_.data(), frames);
  SchroederAllpass::ProcessSeries(diffuserR_, sideR_.data(), frames);

  // The delayed reads all precede the block (BlockFrames), so they are taken
  // before this block's input is pushed, along each line four frames to a
  // vector. Mostly the LFOs' values go from their phasors straight into the
  // reads; otherwise they are laid out line by line first.
  const bool direct = lfo_.WholeQuads(frames);
  if (!direct) lfo_.Fill(current_, frames);
  for (int i = 0; i < kLines; ++i) {
    Line& line = lines_[i];
    float* row = current_[i].data();  // the reads (or first the LFO's values)
    if (direct) {
      const DelayLine::QuadReader reader(line.delay);
      const float nominal = nominal_[i];
      lfo_.TurnOne(i, frames, [&](int n, Lanes values) {
        StoreLanes(reader.Read(nominal, depth, values, n), row + n);
      });
    } else {
      line.delay.TapFractionalBlock(nominal_[i], depth, row, frames);
    }
    line.allpass.ProcessBlock(row, frames);
  }
  if (direct) lfo_.CountQuads(frames);
  Shelve(frames);
  FeedBack(frames);

  // The eight lines add up into each side in one pass over the block, each
  // sum from zero in line order.
  for (int n = 0; n < frames; ++n) {
    float wetL = 0.0f, wetR = 0.0f;
    for (int i = 0; i < kLines; ++i) {
      wetL += kOutSignL[i] * current_[i][n];
      wetR += kOutSignR[i] * current_[i][n];
    }
    wetL_[n] = wetL * kHadamardScale;
    wetR_[n] = wetR * kHadamardScale;
  }
  LimitAndMixBlock(output_, wetL_.data(), wetR_.data(), inL, inR, outL, outR, frames);
}

}  // namespace audio::dsp
