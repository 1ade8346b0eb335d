// The look-ahead peak limiter stage on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "audio/limiter/limiter_stage.h"
#include "look_ahead.h"

namespace {

using audio::LimiterStage;

constexpr int kRate = 44100;

// 997 shares no factor with 44100, so one second of samples meets 44100 different phases and comes
// very close to the true crest.
std::vector<float> Sine(float amplitude, size_t frames, double hz = 997.0) {
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i)
    out[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / kRate));
  return out;
}

// The ceiling is 0.98. The rate given here is also the highest that setSampleRate accepts later.
LimiterStage MasterStage() { return LimiterStage(20, 20.0f, 0.98f, 1, kRate); }

TEST(LimiterStage, FullScaleSineComesOutBelowTheCeilingOneLookAheadLater) {
  LimiterStage stage = MasterStage();
  const std::vector<float> input = Sine(1.0f, kRate);
  std::vector<float> output = input;
  stage.process(output.data(), static_cast<int>(output.size()));

  // The delay line starts out filled with zeros, so the first look-ahead of output is exact
  // silence.
  for (int i = 0; i < kLookAhead; ++i) ASSERT_EQ(output[i], 0.0f) << i;
  float peak = 0.0f;
  for (size_t i = kLookAhead; i < output.size(); ++i) {
    peak = std::max(peak, std::fabs(output[i]));
    // Same waveform, only quieter: never of the other sign.
    ASSERT_GE(output[i] * input[i - kLookAhead], 0.0f) << i;
  }
  EXPECT_LE(peak, 0.98f);
  // The lower bound catches a limiter that keeps under the ceiling by turning down far too much.
  EXPECT_GT(peak, 0.9f);
}

TEST(LimiterStage, SignalBelowTheCeilingIsOnlyDelayed) {
  LimiterStage stage = MasterStage();
  const std::vector<float> input = Sine(0.5f, 10000);
  std::vector<float> output = input;
  // Uneven blocks: the delay line and window carry over between calls.
  stage.process(output.data(), 300);
  stage.process(output.data() + 300, 9700);
  for (int i = 0; i < kLookAhead; ++i) ASSERT_EQ(output[i], 0.0f);
  // Exact equality holds only if the gain stays at precisely 1 throughout.
  for (size_t i = kLookAhead; i < output.size(); ++i) ASSERT_EQ(output[i], input[i - kLookAhead]);
}

// The gain must already be down when a lone spike leaves the delay line: the
// look-ahead sees it coming, so the spike is scaled, not clipped.
TEST(LimiterStage, LoneSpikeIsScaledDownBeforeItLeaves) {
  LimiterStage stage = MasterStage();
  std::vector<float> signal(6000, 0.3f);
  signal[3000] = 2.0f;
  stage.process(signal.data(), static_cast<int>(signal.size()));
  // The spike needs a gain of 0.98 / 2 = 0.49 by the time it leaves.
  const float spikeOut = signal[3000 + kLookAhead];
  EXPECT_LE(spikeOut, 0.98f);
  EXPECT_GT(spikeOut, 0.95f);
  // At full gain this sample would be 0.3. The bound is 0.147 times 1.3, about 0.191, so the gain
  // may still be up to 30% above its goal one frame early.
  EXPECT_LT(signal[3000 + kLookAhead - 1], 0.3f * 0.98f / 2.0f * 1.3f);  // already ducked
  EXPECT_NEAR(signal.back(), 0.3f, 1e-3f);  // recovered after the release
}

// A plain sliding-window limiter with the same gain law, scanning the whole
// window every frame: the sectioned maximum must give exactly its output.
std::vector<float> ReferenceLimiter(const std::vector<float>& input, int attack) {
  const float threshold = 0.98f;
  // Raised to attack + 1 steps this gives 0.1, so a distance shrinks to a tenth over one window.
  const float attackCoefficient = static_cast<float>(std::pow(0.1, 1.0 / (attack + 1)));
  const float releaseCoefficient =
      static_cast<float>(std::pow(0.1, 1.0 / (kRate * 20.0 / 1000.0 + 1.0)));
  // The window is one longer than the delay, so it spans the sample about to leave as well as the
  // newest one.
  std::deque<float> window(attack + 1, 0.0f), delay(attack, 0.0f);
  float minimumGain = 1.0f, gain = 1.0f;
  std::vector<float> out;
  for (float x : input) {
    window.pop_front();
    window.push_back(std::max(threshold, std::fabs(x)));
    const float peak = *std::max_element(window.begin(), window.end());
    const float target = peak > threshold ? threshold / peak : 1.0f;
    // One window covers only 90% of the way, so the aim lies beyond the target. From gain 1 to
    // target 0.49 it is (0.49 - 0.1) / 0.9 = 0.433, and 90% of that path ends at 0.49. While the
    // gain is still falling, the lowest aim is kept.
    minimumGain = target < gain ? std::min(minimumGain, (target - 0.1f * gain) * 1.1111112f) : target;
    if (gain > minimumGain) {
      gain = (gain - minimumGain) * attackCoefficient + minimumGain;
      // Stops the descent at the target, as the aim itself is lower.
      if (target > gain) gain = target;
    } else {
      gain = (gain - minimumGain) * releaseCoefficient + minimumGain;
    }
    // The oldest sample is read before it is popped, which makes the delay exactly attack frames.
    out.push_back(std::clamp(delay.front() * gain, -threshold, threshold));
    delay.pop_front();
    delay.push_back(x);
  }
  return out;
}

TEST(LimiterStage, SectionedWindowMaximumMatchesAFullScan) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> level(-0.6f, 0.6f);
  std::uniform_real_distribution<float> burst(0.98f, 3.0f);
  std::vector<float> input(20000);
  for (size_t i = 0; i < input.size(); ++i) {
    input[i] = level(random);
    // Outside the bursts the level stays within 0.6, under the ceiling. Single peaks every 397
    // frames try the window's expiry, and frames 9001 to 9099 hold it loud without a break. The
    // fixed seed repeats the same signal on every run.
    if (i % 397 == 0 || (i > 9000 && i < 9100)) input[i] = (i % 2 ? 1 : -1) * burst(random);
  }
  for (int rate : {kRate, 22050, 8000}) {
    LimiterStage stage = MasterStage();
    ASSERT_EQ(stage.setSampleRate(rate), 0);
    std::vector<float> output = input;
    stage.process(output.data(), static_cast<int>(output.size()));
    // The reference assumes 44.1 kHz release timing; compare only there.
    if (rate == kRate) {
      // Compared bit for bit, so even an algebraically equal regrouping of the float arithmetic on
      // either side can fail here.
      EXPECT_EQ(output, ReferenceLimiter(input, kLookAhead));
    }
    for (float v : output) ASSERT_LE(std::fabs(v), 0.98f);
  }
}

TEST(LimiterStage, RefusesRatesAboveItsConstructionRate) {
  LimiterStage stage = MasterStage();
  EXPECT_EQ(stage.setSampleRate(48000), LimiterStage::kRateRefused);
  EXPECT_EQ(stage.setSampleRate(48000), -98);
  // A refused rate must leave the stage as it was. The accepted one rescales the look-ahead: 20 ms
  // at 22050 Hz is 441 frames.
  EXPECT_EQ(stage.attack(), kLookAhead);
  EXPECT_EQ(stage.sampleRate(), kRate);
  EXPECT_EQ(stage.setSampleRate(22050), 0);
  EXPECT_EQ(stage.attack(), 441);
}

TEST(LimiterStage, ResetForgetsDelayedSamples) {
  LimiterStage stage = MasterStage();
  std::vector<float> loud = Sine(1.0f, 2000);
  stage.process(loud.data(), 2000);
  // Both the delayed samples and the lowered gain must go: a gain still recovering would make the
  // later 0.25 comparisons fail.
  stage.reset();
  std::vector<float> quiet(2000, 0.25f);
  stage.process(quiet.data(), 2000);
  for (int i = 0; i < kLookAhead; ++i) ASSERT_EQ(quiet[i], 0.0f);
  for (int i = kLookAhead; i < 2000; ++i) ASSERT_EQ(quiet[i], 0.25f);
}

}  // namespace
