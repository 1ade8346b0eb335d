// The three preset reverb processors, driven directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/reverb/dsp/hall_late_reverb.h"
#include "audio/reverb/dsp/multi_tap_line.h"
#include "audio/reverb/dsp/nrev_reverb.h"
#include "audio/reverb/dsp/plate_tank.h"
#include "audio/reverb/dsp/room_late_reverb.h"
#include "audio/reverb/dsp/sine_lfo_rows.h"
#include "audio/reverb/hall/hall_dsp.h"
#include "audio/reverb/plate/plate_dsp.h"
#include "audio/reverb/preset_reverb_node.h"
#include "audio/reverb/room/room_dsp.h"

namespace {

using audio::AbstractDSP;
using audio::hall::HallDSP;
using audio::plate::PlateDSP;
using audio::room::RoomDSP;

struct Stereo {
  explicit Stereo(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
  std::vector<float> left, right;
};

// Independent white noise on both sides, from a fixed seed.
Stereo Noise(size_t frames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  Stereo stereo(frames);
  for (size_t i = 0; i < frames; ++i) {
    stereo.left[i] = noise(random);
    stereo.right[i] = noise(random);
  }
  return stereo;
}

void Render(AbstractDSP& dsp, Stereo& io, size_t offset, size_t frames) {
  float* channels[2] = {io.left.data() + offset, io.right.data() + offset};
  dsp.process(channels, channels, static_cast<unsigned>(frames));
}

struct Preset {
  std::string name;
  int row;
  float rt60;  // the row's decay parameter, seconds
  std::function<std::unique_ptr<AbstractDSP>(double rate, int row)> make;
};

template <typename Dsp>
std::unique_ptr<AbstractDSP> Make(double rate, int row) {
  auto dsp = std::make_unique<Dsp>(rate);
  dsp->loadPreset(row);
  return dsp;
}

std::vector<Preset> Presets() {
  return {{"LargeVocalHall", 0, 2.4f, Make<HallDSP>},   {"SmallVocalHall", 1, 1.2f, Make<HallDSP>},
          {"PhatTank", 0, 1.0f, Make<PlateDSP>},        {"ClearPlate", 1, 0.6f, Make<PlateDSP>},
          {"LargeVocalRoom", 0, 1.0f, Make<RoomDSP>},   {"MediumVocalRoom", 1, 0.6f, Make<RoomDSP>}};
}

class PresetResponse : public testing::TestWithParam<std::tuple<Preset, double>> {};

// The impulse response must exist, be stereo, die away at the preset's pace
// and leave a clean silence: no NaN and no denormals however long it runs.
TEST_P(PresetResponse, DecaysWithinThreeDecayTimesAndStaysClean) {
  const auto& [preset, rate] = GetParam();
  // Built at 44.1 kHz and moved to the tested rate, as after a device change.
  auto dsp = preset.make(44100.0, preset.row);
  if (rate != 44100.0) {
    if (auto* hall = dynamic_cast<HallDSP*>(dsp.get())) hall->setSampleRate(rate);
    if (auto* plate = dynamic_cast<PlateDSP*>(dsp.get())) plate->setSampleRate(rate);
    if (auto* room = dynamic_cast<RoomDSP*>(dsp.get())) room->setSampleRate(rate);
  }
  const size_t decayEnd = static_cast<size_t>(3.0 * preset.rt60 * rate);
  const size_t frames = decayEnd + static_cast<size_t>(0.5 * rate);
  Stereo io(frames);
  io.left[0] = io.right[0] = 1.0f;
  Render(*dsp, io, 0, frames);

  float peak = 0.0f, tail = 0.0f, sideDifference = 0.0f;
  for (size_t i = 0; i < frames; ++i) {
    const float level = std::max(std::fabs(io.left[i]), std::fabs(io.right[i]));
    (i < decayEnd ? peak : tail) = std::max(i < decayEnd ? peak : tail, level);
    sideDifference = std::max(sideDifference, std::fabs(io.left[i] - io.right[i]));
  }
  EXPECT_GT(peak, 1e-3f);
  EXPECT_LT(tail, peak * 1e-3f) << "not 60 dB down after " << 3 * preset.rt60 << " s";
  EXPECT_GT(sideDifference, peak * 1e-2f) << "left and right are the same";

  // 60 s of silence after the tail, in device-sized blocks.
  const size_t block = 512;
  Stereo silence(block);
  size_t bad = 0;
  for (size_t done = 0; done < static_cast<size_t>(60 * rate); done += block) {
    std::fill(silence.left.begin(), silence.left.end(), 0.0f);
    std::fill(silence.right.begin(), silence.right.end(), 0.0f);
    Render(*dsp, silence, 0, block);
    for (size_t i = 0; i < block; ++i)
      for (float v : {silence.left[i], silence.right[i]})
        if (std::isnan(v) || std::fpclassify(v) == FP_SUBNORMAL) ++bad;
  }
  EXPECT_EQ(bad, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    AllPresets, PresetResponse,
    testing::Combine(testing::ValuesIn(Presets()), testing::Values(44100.0, 96000.0)),
    [](const auto& info) {
      return std::get<0>(info.param).name + "_" +
             std::to_string(static_cast<int>(std::get<1>(info.param)));
    });

class PresetChunks : public testing::TestWithParam<Preset> {};

// Long requests are cut into 4096-frame chunks; the cut must not be heard,
// and in-place rendering must equal rendering into separate buffers.
TEST_P(PresetChunks, OneLongCallEqualsTheChunkedCallsAndSeparateOutputs) {
  const Preset& preset = GetParam();
  Stereo input = Noise(10000, 7);

  Stereo whole = input;
  Render(*preset.make(44100.0, preset.row), whole, 0, 10000);

  Stereo parts = input;
  auto chunked = preset.make(44100.0, preset.row);
  Render(*chunked, parts, 0, 4096);
  Render(*chunked, parts, 4096, 4096);
  Render(*chunked, parts, 8192, 1808);

  Stereo separate(10000);
  float* in[2] = {input.left.data(), input.right.data()};
  float* out[2] = {separate.left.data(), separate.right.data()};
  preset.make(44100.0, preset.row)->process(in, out, 10000);

  EXPECT_EQ(whole.left, parts.left);
  EXPECT_EQ(whole.right, parts.right);
  EXPECT_EQ(whole.left, separate.left);
  EXPECT_EQ(whole.right, separate.right);
}

INSTANTIATE_TEST_SUITE_P(AllPresets, PresetChunks, testing::ValuesIn(Presets()),
                         [](const auto& info) { return info.param.name; });

TEST(HallDSP, FirstProcessAppliesEveryParameterEvenWithNoFrames) {
  HallDSP hall(44100.0);
  EXPECT_FLOAT_EQ(hall.earlySend(), 0.2f);  // the constructor's value
  Stereo io(1);
  Render(hall, io, 0, 0);
  EXPECT_FLOAT_EQ(hall.earlySend(), 0.23f);  // row 0's, applied
  EXPECT_FLOAT_EQ(hall.lateLevel(), 0.2f);
  EXPECT_FLOAT_EQ(hall.lateBlock().Rt60(), 2.4f);
  EXPECT_FLOAT_EQ(hall.earlyBlock().RSFactor(), 4.0f);
  EXPECT_FLOAT_EQ(hall.lateBlock().RSFactor(), 0.5f);
}

TEST(HallDSP, ModulationBelowEpsilonKeepsATraceOfModulation) {
  HallDSP hall(44100.0);
  Stereo io(1);
  for (float modulation : {0.0f, 1e-8f}) {
    hall.setParameter(17, modulation);
    Render(hall, io, 0, 0);
    EXPECT_FLOAT_EQ(hall.lateBlock().SpinFactor(), 0.001f) << modulation;
    EXPECT_FLOAT_EQ(hall.lateBlock().LfoFactor(), 0.001f) << modulation;
  }
  hall.setParameter(17, 50.0f);
  Render(hall, io, 0, 0);
  EXPECT_FLOAT_EQ(hall.lateBlock().SpinFactor(), 0.5f);
}

TEST(PlateDSP, RowsPickTheirModelAndTheModelLeftBehindIsMuted) {
  PlateDSP plate(44100.0);
  EXPECT_EQ(plate.currentModel(), PlateDSP::Model::kNRevB);
  Stereo io(4096);
  io.left[0] = io.right[0] = 1.0f;
  Render(plate, io, 0, 4096);  // row 0: the plate tank rings now
  EXPECT_EQ(plate.currentModel(), PlateDSP::Model::kStrev);

  plate.loadPreset(1);
  Stereo silence(512);
  Render(plate, silence, 0, 512);
  EXPECT_EQ(plate.currentModel(), PlateDSP::Model::kNRevB);

  // Back to the tank: had it not been muted its tail would still sound.
  plate.setParameter(2, 2.0f);
  Stereo after(512);
  Render(plate, after, 0, 512);
  EXPECT_EQ(plate.currentModel(), PlateDSP::Model::kStrev);
  // Only what the input filters, which keep their state, still let through.
  for (size_t i = 0; i < 512; ++i) ASSERT_LT(std::fabs(after.left[i]), 1e-9f) << i;

  // Values outside 0..2 leave the model alone.
  for (float algorithm : {3.0f, -1.5f, std::nanf("")}) {
    plate.setParameter(2, algorithm);
    Render(plate, after, 0, 0);
    EXPECT_EQ(plate.currentModel(), PlateDSP::Model::kStrev) << algorithm;
  }
  plate.setParameter(2, 0.7f);  // the integer part counts
  Render(plate, after, 0, 0);
  EXPECT_EQ(plate.currentModel(), PlateDSP::Model::kNRev);
}

TEST(PlateDSP, DampingIsClampedToNyquistAndFollowsTheRate) {
  PlateDSP plate(44100.0);
  plate.setParameter(8, 30000.0f);
  Stereo io(1);
  Render(plate, io, 0, 0);
  EXPECT_FLOAT_EQ(plate.nrev().dampLpf(), 22050.0f);
  EXPECT_FLOAT_EQ(plate.nrevb().dampLpf(), 22050.0f);
  plate.setParameter(8, 5000.0f);
  Render(plate, io, 0, 0);
  plate.setSampleRate(8000.0);  // below twice the frequency: clamped again
  EXPECT_FLOAT_EQ(plate.nrev().dampLpf(), 4000.0f);
}

TEST(RoomDSP, BassBoostFollowsSizeDecayAndAmount) {
  RoomDSP room(44100.0);
  Stereo io(1);
  Render(room, io, 0, 0);
  EXPECT_FLOAT_EQ(room.lateBlock().BassBoost(), 0.0f);
  room.setParameter(14, 2.0f);
  Render(room, io, 0, 0);
  // 2 / 20 / 1^1.5 * (20 / 10)
  EXPECT_FLOAT_EQ(room.lateBlock().BassBoost(), 0.2f);
  room.setParameter(7, 4.0f);
  Render(room, io, 0, 0);
  EXPECT_FLOAT_EQ(room.lateBlock().BassBoost(), 0.025f);
  EXPECT_FLOAT_EQ(room.earlySend(), 0.2f);
}

// With every level at 0 nothing comes out, and an index past the end is
// ignored rather than written anywhere.
TEST(PresetDSPs, AllLevelsZeroGiveSilence) {
  HallDSP hall(44100.0);
  PlateDSP plate(44100.0);
  RoomDSP room(44100.0);
  for (unsigned i : {0u, 1u, 2u}) hall.setParameter(i, 0.0f);
  for (unsigned i : {0u, 1u}) plate.setParameter(i, 0.0f);
  for (unsigned i : {0u, 1u, 3u}) room.setParameter(i, 0.0f);
  for (AbstractDSP* dsp : {static_cast<AbstractDSP*>(&hall), static_cast<AbstractDSP*>(&plate),
                           static_cast<AbstractDSP*>(&room)}) {
    dsp->setParameter(99, 1000.0f);
    Stereo io(2048);
    std::fill(io.left.begin(), io.left.end(), 0.25f);
    std::fill(io.right.begin(), io.right.end(), -0.25f);
    Render(*dsp, io, 0, 2048);
    EXPECT_TRUE(std::all_of(io.left.begin(), io.left.end(), [](float v) { return v == 0.0f; }));
    EXPECT_TRUE(std::all_of(io.right.begin(), io.right.end(), [](float v) { return v == 0.0f; }));
  }
}

TEST(PresetDSPs, ResetClearsTheTail) {
  RoomDSP room(44100.0);
  Stereo io(8192);
  io.left[0] = 1.0f;
  Render(room, io, 0, 4096);
  room.reset();
  Render(room, io, 4096, 4096);
  for (size_t i = 4096; i < 8192; ++i) ASSERT_LT(std::fabs(io.left[i]), 1e-9f) << i;
}

struct LateBlock {
  std::string name;
  std::function<std::unique_ptr<audio::dsp::ReverbBlock>()> make;
};

template <typename Block>
std::unique_ptr<audio::dsp::ReverbBlock> Sized(float size) {
  auto block = std::make_unique<Block>();
  block->SetRSFactor(size);
  return block;
}

class LateBlockSplits : public testing::TestWithParam<LateBlock> {};

// The blocks render stage by stage over runs of frames, shorter where a small
// size brings the delays, taps and modulated reads close to the write
// position; whichever the run, each sample must come out as when fed a frame
// at a time.
TEST_P(LateBlockSplits, OneCallEqualsFrameByFrameAndOddRuns) {
  const Stereo input = Noise(6000, 11);
  auto render = [&](size_t run) {
    auto block = GetParam().make();
    block->SetWet(0.0f);
    Stereo out(input.left.size());
    for (size_t offset = 0; offset < out.left.size(); offset += run) {
      const int frames = static_cast<int>(std::min(run, out.left.size() - offset));
      block->Process(input.left.data() + offset, input.right.data() + offset,
                     out.left.data() + offset, out.right.data() + offset, frames);
    }
    return out;
  };
  const Stereo whole = render(input.left.size());
  for (size_t run : {size_t{1}, size_t{37}}) {
    const Stereo split = render(run);
    EXPECT_EQ(whole.left, split.left) << run;
    EXPECT_EQ(whole.right, split.right) << run;
  }
}

INSTANTIATE_TEST_SUITE_P(
    SmallAndLarge, LateBlockSplits,
    testing::Values(LateBlock{"SmallestRoomWidestFastWander",
                              [] {
                                auto room = std::make_unique<audio::dsp::RoomLateReverb>();
                                room->SetRSFactor(0.1f);
                                room->SetWander(2.0f);
                                room->SetWander2(2.0f);
                                room->SetSpin(20.0f);  // swings both ways within the test
                                room->SetSpin2(20.0f);
                                return std::unique_ptr<audio::dsp::ReverbBlock>(std::move(room));
                              }},
                    LateBlock{"LargestRoom", [] { return Sized<audio::dsp::RoomLateReverb>(4.0f); }},
                    LateBlock{"SmallestHall", [] { return Sized<audio::dsp::HallLateReverb>(0.05f); }},
                    LateBlock{"PlateTank", [] { return std::make_unique<audio::dsp::PlateTank>(); }},
                    LateBlock{"MonoCombs", [] { return std::make_unique<audio::dsp::NRevReverb>(); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

// Across many wraps of the line and runs of every length up to the longest,
// each frame's taps must read what a plain record of the pushed samples holds.
TEST(MultiTapLine, TapsReadTheHistoryAcrossWraps) {
  constexpr int kRun = 8;
  audio::dsp::MultiTapLine<3, kRun> line;
  line.Allocate(20);
  const audio::dsp::MultiTapLine<3, kRun>::Delays delays = {1, 7, 13};  // 13 + 8 = Length() + 1
  const audio::dsp::MultiTapLine<3, kRun>::Gains gains = {0.5f, -0.25f, 2.0f};
  const Stereo input = Noise(400, 13);
  std::vector<float> history;
  size_t done = 0;
  for (int run = 1; done + run <= input.left.size(); run = run % kRun + 1) {
    line.PushBlock(input.left.data() + done, run);
    history.insert(history.end(), input.left.begin() + done, input.left.begin() + done + run);
    std::array<float, kRun> out{};
    line.TapsBlock(delays, gains, out.data(), run);
    for (int n = 0; n < run; ++n) {
      const long pushed = static_cast<long>(done) + n;  // the frame's own push
      float expected = 0.0f;
      for (int i = 0; i < 3; ++i) {
        const long at = pushed + 1 - delays[i];
        expected = expected + gains[i] * (at >= 0 ? history[at] : 0.0f);
      }
      ASSERT_EQ(out[n], expected) << "frame " << pushed << " run " << run;
    }
    done += run;
  }
}

}  // namespace

namespace {

// The oscillators follow sin(phase + n step) through runs of odd lengths and a
// change of frequency in the middle of a quad, which keeps the phase.
TEST(SineLfoRows, FollowTheSineThroughOddRunsAndAFrequencyChange) {
  constexpr double kRate = 1000.0;
  audio::dsp::SineLfoRows<4> lfo;
  std::array<double, 4> phase{}, step{};
  for (int i = 0; i < 4; ++i) {
    phase[i] = 0.3 * i;
    step[i] = 2.0 * M_PI * (5.0 + i) / kRate;
    lfo.SetPhase(i, phase[i]);
    lfo.SetFrequency(i, 5.0 + i, kRate);
  }
  std::array<std::array<float, 8>, 4> rows{};
  int frame = 0;
  for (int run : {3, 8, 2, 6, 7, 1, 8, 5}) {
    if (frame == 13) {  // one frame into a quad
      for (int i = 0; i < 4; ++i) {
        step[i] = 2.0 * M_PI * (9.0 + i) / kRate;
        lfo.SetFrequency(i, 9.0 + i, kRate);
      }
    }
    lfo.Fill(rows, run);
    for (int n = 0; n < run; ++n, ++frame)
      for (int i = 0; i < 4; ++i) {
        ASSERT_NEAR(rows[i][n], std::sin(phase[i]), 1e-5) << "oscillator " << i << " frame " << frame;
        phase[i] += step[i];
      }
  }
}

}  // namespace

namespace {

// FNV-1a over the samples' bytes, the left side first.
uint64_t Digest(const Stereo& stereo) {
  uint64_t hash = 1469598103934665603ull;
  for (const std::vector<float>* side : {&stereo.left, &stereo.right}) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(side->data());
    for (size_t i = 0; i < side->size() * sizeof(float); ++i) {
      hash ^= bytes[i];
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

struct PresetRecord {
  double rate;
  int type;
  uint64_t digest;
};

// What each preset sounded like when its processors were written: their
// speed-ups must keep every sample's bits, so any change to the sound shows
// here. Two seconds of noise with an impulse in it, then the tail, through
// the node in the export's 256-frame blocks.
TEST(PresetReverbNodeRecords, EveryPresetSoundsAsRecorded) {
  const PresetRecord records[] = {
      {44100.0, 0, 0x4caaadaa64c235cfull}, {44100.0, 1, 0x3c75f9ee9336fc11ull},
      {44100.0, 2, 0xb007574fc81aa080ull}, {44100.0, 3, 0x0bcc5a86a636a0e0ull},
      {44100.0, 4, 0x4300dc71da9a5205ull}, {44100.0, 5, 0xdac632b546b116d3ull},
      {48000.0, 0, 0xff7067b4fd0125c0ull}, {48000.0, 1, 0xb949e6492914e419ull},
      {48000.0, 2, 0x6c0c65a662271b05ull}, {48000.0, 3, 0xf16f11a385ed3fabull},
      {48000.0, 4, 0x60b910211b09630cull}, {48000.0, 5, 0x47376c2ba9ce9458ull},
  };
  constexpr size_t kBlock = 256;
  for (const PresetRecord& record : records) {
    const size_t total = static_cast<size_t>(record.rate * 3.5);
    Stereo io = Noise(total, 7 + static_cast<unsigned>(record.type));
    for (size_t i = static_cast<size_t>(record.rate * 2); i < total; ++i) io.left[i] = io.right[i] = 0.0f;
    io.left[total / 3] = 1.0f;
    audio::PresetReverbNode node(static_cast<float>(record.rate));
    node.setOn(1);
    node.setPreset(record.type, -12.0f);
    juce::MidiBuffer midi;
    for (size_t offset = 0; offset < total; offset += kBlock) {
      float* channels[2] = {io.left.data() + offset, io.right.data() + offset};
      juce::AudioBuffer<float> buffer(channels, 2, static_cast<int>(std::min(kBlock, total - offset)));
      node.processBlock(buffer, midi);
    }
    EXPECT_EQ(Digest(io), record.digest) << "preset " << record.type << " at " << record.rate << " Hz";
  }
}

}  // namespace
