// The preset reverb node, driven offline block by block.
#include <gtest/gtest.h>
#include <glog/logging.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/reverb/preset_reverb_node.h"

namespace {

using audio::PresetReverbNode;

// Keeps the information lines glog writes while it is installed.
class LogCapture : public google::LogSink {
 public:
  LogCapture() { google::AddLogSink(this); }
  ~LogCapture() override { google::RemoveLogSink(this); }
  void send(google::LogSeverity, const char*, const char*, int, const google::LogMessageTime&,
            const char* message, size_t length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.emplace_back(message, length);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

juce::AudioBuffer<float> Noise(int frames, unsigned seed = 3) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  juce::AudioBuffer<float> buffer(2, frames);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < frames; ++i) buffer.setSample(c, i, noise(random));
  return buffer;
}

void Process(PresetReverbNode& node, juce::AudioBuffer<float>& buffer) {
  juce::MidiBuffer midi;
  node.processBlock(buffer, midi);
}

// What the node must give for a fresh processor: dry + ratio * wet.
template <typename Dsp>
juce::AudioBuffer<float> Expected(const juce::AudioBuffer<float>& input, double rate, int row,
                                  float ratio) {
  Dsp dsp(rate);
  dsp.loadPreset(row);
  juce::AudioBuffer<float> wet(input);
  float* channels[2] = {wet.getWritePointer(0), wet.getWritePointer(1)};
  dsp.process(channels, channels, static_cast<unsigned>(wet.getNumSamples()));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < wet.getNumSamples(); ++i)
      wet.setSample(c, i, ratio * wet.getSample(c, i) + input.getSample(c, i));
  return wet;
}

void ExpectEqual(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
  ASSERT_EQ(a.getNumSamples(), b.getNumSamples());
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < a.getNumSamples(); ++i)
      ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << "channel " << c << " frame " << i;
}

TEST(PresetReverbNode, OffPassesTheBlockThroughUntouched) {
  PresetReverbNode node(44100.0f);
  node.setPreset(2, 0.0f);
  const auto input = Noise(512);
  for (int block = 0; block < 4; ++block) {
    auto buffer = input;
    Process(node, buffer);
    ExpectEqual(buffer, input);
  }
  EXPECT_EQ(node.getName(), "PresetReverb");
}

TEST(PresetReverbNode, SetPresetStoresTheRatioAndLogsIt) {
  LogCapture log;
  PresetReverbNode node(44100.0f);
  node.setPreset(3, -6.0f);
  EXPECT_EQ(node.presetType(), 3);
  EXPECT_NEAR(node.wetRatio(), 0.501187f, 1e-6f);
  const auto lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Ratio 0.501187"), lines.end());
}

TEST(PresetReverbNode, ChangesPresetAtTheNextBlockInWhichItIsOn) {
  PresetReverbNode node(44100.0f);
  node.setPreset(2, 0.0f);  // while off: waits for the reverb to be switched on
  auto first = Noise(512, 1);
  Process(node, first);
  node.setOn(1);
  const auto input = Noise(512, 2);
  auto buffer = input;
  Process(node, buffer);
  ExpectEqual(buffer, Expected<audio::plate::PlateDSP>(input, 44100.0, 0, 1.0f));

  // From a hall preset to a room preset: the room processor takes over.
  PresetReverbNode switching(44100.0f);
  switching.setOn(1);
  switching.setPreset(1, 0.0f);
  auto hallBlock = Noise(512, 1);
  Process(switching, hallBlock);
  switching.setPreset(4, 0.0f);
  buffer = input;
  Process(switching, buffer);
  ExpectEqual(buffer, Expected<audio::room::RoomDSP>(input, 44100.0, 0, 1.0f));
  // On through the other families, each built when first asked for, and back.
  switching.setPreset(3, 0.0f);
  buffer = input;
  Process(switching, buffer);
  ExpectEqual(buffer, Expected<audio::plate::PlateDSP>(input, 44100.0, 1, 1.0f));
  switching.setPreset(0, 0.0f);
  buffer = input;
  Process(switching, buffer);
  ExpectEqual(buffer, Expected<audio::hall::HallDSP>(input, 44100.0, 0, 1.0f));
}

// Rate changes, resets and presets that came while the reverb was never on
// all hold when it is first switched on: it sounds as a fresh reverb of them.
TEST(PresetReverbNode, FirstSwitchOnTakesWhatCameWhileOff) {
  PresetReverbNode node(44100.0f);
  node.setPreset(4, -6.0f);
  node.setSampleRate(48000);
  node.prepareReset();
  node.requestReset();
  for (int block = 0; block < 3; ++block) {
    auto passing = Noise(512, 5);
    Process(node, passing);
  }
  node.setPreset(5, -3.0f);
  node.setOn(1);
  const auto input = Noise(4096, 6);
  auto buffer = input;
  Process(node, buffer);
  ExpectEqual(buffer, Expected<audio::room::RoomDSP>(input, 48000.0, 1, node.wetRatio()));
}

TEST(PresetReverbNode, UnknownPresetKeepsThePreviousOne) {
  PresetReverbNode withUnknown(44100.0f), withSame(44100.0f);
  for (auto* node : {&withUnknown, &withSame}) {
    node->setOn(1);
    node->setPreset(4, -6.0f);
    auto buffer = Noise(512, 1);
    Process(*node, buffer);
  }
  withUnknown.setPreset(7, 0.0f);
  withSame.setPreset(4, 0.0f);
  auto a = Noise(512, 2);
  auto b = a;
  Process(withUnknown, a);
  Process(withSame, b);
  ExpectEqual(a, b);
}

TEST(PresetReverbNode, VeryLowLevelIsPracticallyDry) {
  PresetReverbNode node(44100.0f);
  node.setOn(1);
  node.setPreset(0, -120.0f);
  const auto input = Noise(2048);
  auto buffer = input;
  Process(node, buffer);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 2048; ++i) ASSERT_NEAR(buffer.getSample(c, i), input.getSample(c, i), 1e-6f);
}

// A block longer than the dry copy is rendered in parts with the same result
// as the same frames in three blocks.
TEST(PresetReverbNode, LongBlockEqualsThreeBlocks) {
  const auto input = Noise(10000);
  PresetReverbNode whole(44100.0f), parts(44100.0f);
  for (auto* node : {&whole, &parts}) {
    node->setOn(1);
    node->setPreset(5, -3.0f);
  }
  auto one = input;
  Process(whole, one);

  juce::AudioBuffer<float> joined(2, 10000);
  int offset = 0;
  for (int frames : {4096, 4096, 1808}) {
    juce::AudioBuffer<float> block(2, frames);
    for (int c = 0; c < 2; ++c) block.copyFrom(c, 0, input, c, offset, frames);
    Process(parts, block);
    for (int c = 0; c < 2; ++c) joined.copyFrom(c, offset, block, c, 0, frames);
    offset += frames;
  }
  ExpectEqual(one, joined);
}

// After a reset a node that has sounded renders like a new one, bit for bit, for
// every preset: no tail, delay line, filter or modulation state carries over.
TEST(PresetReverbNode, ResetRendersLikeANewNode) {
  const auto earlier = Noise(20000, 7);
  const auto input = Noise(8192, 11);
  for (int type = 0; type < PresetReverbNode::kPresetCount; ++type) {
    SCOPED_TRACE(type);
    PresetReverbNode used(44100.0f), fresh(44100.0f);
    for (auto* node : {&used, &fresh}) {
      node->setOn(1);
      node->setPreset(type, -3.0f);
    }
    for (int offset = 0; offset + 512 <= earlier.getNumSamples(); offset += 512) {
      juce::AudioBuffer<float> block(2, 512);
      for (int c = 0; c < 2; ++c) block.copyFrom(c, 0, earlier, c, offset, 512);
      Process(used, block);
    }
    used.requestReset();
    auto again = input;
    auto first = input;
    Process(used, again);
    Process(fresh, first);
    ExpectEqual(again, first);
  }
}

TEST(PresetReverbNode, NewRateTakesTheCurrentPresetAlong) {
  PresetReverbNode node(44100.0f);
  node.setOn(1);
  node.setPreset(4, 0.0f);
  auto warmUp = Noise(512, 1);
  Process(node, warmUp);
  node.setSampleRate(48000);
  EXPECT_EQ(node.getSampleRate(), 48000);
  const auto input = Noise(512, 2);
  auto buffer = input;
  Process(node, buffer);
  ExpectEqual(buffer, Expected<audio::room::RoomDSP>(input, 48000.0, 0, 1.0f));
}

// Rate changes arrive on the message thread while the device thread renders;
// neither may see the other's half-built state.
TEST(PresetReverbNode, RateChangesWhileRenderingStayClean) {
  PresetReverbNode node(44100.0f);
  node.setOn(1);
  node.setPreset(2, -6.0f);
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread audio([&] {
    auto buffer = Noise(512);
    while (!done.load()) {
      Process(node, buffer);
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
          if (!std::isfinite(buffer.getSample(c, i))) ++bad;
      buffer = Noise(512);
    }
  });
  for (int i = 0; i < 20; ++i) {
    node.setSampleRate(i % 2 ? 44100 : 48000);
    node.setPreset(i % 6, -6.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  done.store(true);
  audio.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
