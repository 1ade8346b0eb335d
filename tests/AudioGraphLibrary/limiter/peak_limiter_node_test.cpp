// The master limiter node: limiting, metering, the master clock and the
// plug-in hand-over, driven offline block by block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "audio/engine_hooks.h"
#include "audio/limiter/peak_limiter_node.h"
#include "audio/limiter/plugin_state.h"
#include "look_ahead.h"

namespace {

using audio::PeakLimiterNode;

// The look-ahead of 882 frames spans more than one block, so with the limiter on the whole first
// block is silent and sound begins at frame 370 of the second (882 - 512). Delay and held gain
// therefore have to survive from one processBlock call to the next.
constexpr int kBlock = 512;

// The callbacks and plug-in flags are globals in namespace audio that the node reads while it
// processes. The fixture clears them around each test, since a value left behind would change how
// the next test's node behaves.
class PeakLimiterNodeTest : public testing::Test {
 protected:
  void SetUp() override { ResetPlugin(); }
  // The tests install lambdas that capture their own locals by reference. Those locals are gone
  // once the test body returns, so the callbacks must be dropped here, before another node can
  // call them.
  void TearDown() override {
    audio::PlayPositionCallback = nullptr;
    audio::SetRmsCallback(nullptr);
    audio::PluginPlayCallback = nullptr;
    audio::PluginStopCallback = nullptr;
    audio::PluginSeekCallback = nullptr;
    ResetPlugin();
  }
  static void ResetPlugin() {
    audio::pluginConnected = false;
    audio::pluginStateChanged = false;
    audio::pluginPlaying = false;
  }

  // Renders a stereo signal through the node in device-sized blocks.
  std::vector<float> Run(const std::vector<float>& signal, std::vector<float>* right = nullptr) {
    std::vector<float> out;
    for (size_t offset = 0; offset < signal.size(); offset += kBlock) {
      // The last block may be shorter than the others: 20000 frames make 39 blocks of 512 and one
      // of 32.
      const int frames = static_cast<int>(std::min<size_t>(kBlock, signal.size() - offset));
      juce::AudioBuffer<float> buffer(2, frames);
      // Both channels carry the same samples, so a test that looks at one of them still drives the
      // node in stereo.
      for (int c = 0; c < 2; ++c) buffer.copyFrom(c, 0, signal.data() + offset, frames);
      juce::MidiBuffer midi;
      node.processBlock(buffer, midi);
      // The node works in place, so the buffer that held the input now holds the output.
      out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + frames);
      if (right) right->insert(right->end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + frames);
    }
    return out;
  }

  static std::vector<float> Sine(float amplitude, size_t frames) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
      out[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
    return out;
  }

  PeakLimiterNode node;
};

TEST_F(PeakLimiterNodeTest, OnLimitsToTheCeilingWithTheLookAheadDelay) {
  node.enableLimiter();
  std::vector<float> right;
  const auto loud = Sine(1.0f, 44100);
  const auto out = Run(loud, &right);
  float peak = 0.0f;
  for (size_t i = 0; i < out.size(); ++i) {
    peak = std::max({peak, std::fabs(out[i]), std::fabs(right[i])});
    // The delay line starts empty, hence exact zeros rather than merely small values until the
    // first input frame comes out.
    if (i < kLookAhead) {
      ASSERT_EQ(out[i], 0.0f) << i;
    }
  }
  EXPECT_LE(peak, 0.98f);
  // The lower bound rules out a node that meets the ceiling by muting or by turning the signal
  // down far too much.
  EXPECT_GT(peak, 0.9f);
}

TEST_F(PeakLimiterNodeTest, OnPassesQuietSignalOnlyDelayed) {
  node.enableLimiter();
  // A peak of 0.5 stays under the ceiling, so the gain must be exactly one and the samples can be
  // compared without a tolerance.
  const auto quiet = Sine(0.5f, 20000);
  const auto out = Run(quiet);
  for (size_t i = 0; i < out.size(); ++i)
    ASSERT_EQ(out[i], i < kLookAhead ? 0.0f : quiet[i - kLookAhead]) << i;
}

TEST_F(PeakLimiterNodeTest, OffIsBitIdenticalButStillMetersAndClocks) {
  std::vector<double> positions;
  std::vector<float> levels;
  audio::PlayPositionCallback = [&](double seconds) { positions.push_back(seconds); };
  audio::SetRmsCallback([&](int id, float left, float) {
    EXPECT_EQ(id, 3);
    levels.push_back(left);
  });
  node.setNodeId(3);
  node.start();
  const auto loud = Sine(1.5f, 4 * kBlock);
  // enableLimiter was never called, so even a peak of 1.5 has to come out unchanged and without
  // the look-ahead delay.
  EXPECT_EQ(Run(loud), loud);
  ASSERT_EQ(positions.size(), 4u);
  EXPECT_DOUBLE_EQ(positions[0], 0.0);  // the position before each block
  // Three blocks were played before the fourth: 1536 frames, about 0.0348 s.
  EXPECT_DOUBLE_EQ(positions[3], 3.0 * kBlock / 44100.0);
  EXPECT_EQ(node.getPosition(), 4 * kBlock);
  EXPECT_EQ(levels.size(), 4u);

  node.stop();
  Run(loud);
  EXPECT_EQ(positions.size(), 4u);  // stopped: no clock, but still a meter
  EXPECT_EQ(node.getPosition(), 4 * kBlock);
  EXPECT_EQ(levels.size(), 8u);

  node.setNodeId(-1);
  Run(loud);
  EXPECT_EQ(levels.size(), 8u);  // id -1 turns the meter off
}

TEST_F(PeakLimiterNodeTest, StagesKeepTheirRateWhenTheDeviceIsFaster) {
  node.prepareToPlay(48000.0, 512);
  // At 48000 Hz, 20 ms would be 960 frames. The stage keeps 882 because its rate does not rise
  // above 44100.
  EXPECT_EQ(node.stage(0).attack(), kLookAhead);
  EXPECT_EQ(node.stage(1).sampleRate(), 44100);
  node.prepareToPlay(22050.0, 512);
  // A slower device does lower the stage's rate: 20 ms at 22050 Hz is 441 frames.
  EXPECT_EQ(node.stage(0).attack(), 441);
  EXPECT_EQ(node.getSampleRate(), 44100);  // the node's own rate is not the device's
}

TEST_F(PeakLimiterNodeTest, ResetOfTheStagesDropsWhatTheyHeld) {
  node.enableLimiter();
  Run(Sine(1.0f, 4 * kBlock));
  node.resetLimiterStages();
  // Exact values of 0.25 after the new delay show that neither old sine samples nor a lowered gain
  // outlived the reset.
  const auto out = Run(std::vector<float>(4 * kBlock, 0.25f));
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i < kLookAhead ? 0.0f : 0.25f) << i;
}

TEST_F(PeakLimiterNodeTest, ConnectedPluginGetsItsStateReportedOnce) {
  std::vector<std::string> calls;
  audio::PluginSeekCallback = [&](double seconds) { calls.push_back("seek " + std::to_string(seconds)); };
  audio::PluginPlayCallback = [&] { calls.push_back("play"); };
  audio::PluginStopCallback = [&] { calls.push_back("stop"); };
  // 44100 frames are one second at the node's rate, which std::to_string prints as 1.000000. The
  // node is not started, so the position stays there.
  node.setPosition(44100);

  audio::pluginConnected = true;
  audio::pluginStateChanged = true;
  audio::pluginPlaying = true;  // it was playing before it reconnected
  // Two blocks, but one report: the first block clears the flag, so the second finds nothing to
  // tell.
  Run(std::vector<float>(2 * kBlock, 0.1f));
  EXPECT_EQ(calls, (std::vector<std::string>{"seek 1.000000", "play"}));
  EXPECT_FALSE(audio::pluginStateChanged);

  calls.clear();
  audio::pluginPlaying = false;
  audio::pluginStateChanged = true;
  Run(std::vector<float>(kBlock, 0.1f));
  // A plug-in that is not playing is told only to stop, with no seek before it.
  EXPECT_EQ(calls, (std::vector<std::string>{"stop"}));

  // Not connected: the flag waits for a connection.
  calls.clear();
  audio::pluginConnected = false;
  audio::pluginStateChanged = true;
  Run(std::vector<float>(kBlock, 0.1f));
  EXPECT_TRUE(calls.empty());
}

TEST_F(PeakLimiterNodeTest, PlayingPluginGetsTheLeftChannelAndSilencesTheOutput) {
  std::mutex mutex;
  std::vector<float> received;
  std::vector<size_t> messages;
  node.pluginAudio().SetSend([&](const juce::MemoryBlock& payload) {
    // The lock lets the send callback run on another thread than the test's.
    std::lock_guard<std::mutex> lock(mutex);
    const auto* samples = static_cast<const float*>(payload.getData());
    // The payload is raw floats and its size is in bytes, so a block of 512 frames arrives as 2048
    // bytes.
    received.insert(received.end(), samples, samples + payload.getSize() / sizeof(float));
    messages.push_back(payload.getSize());
  });
  node.enableLimiter();
  node.start();
  audio::pluginConnected = true;
  audio::pluginPlaying = true;

  const auto loud = Sine(1.0f, 3 * kBlock);
  const auto out = Run(loud);
  // The 1536 frames outlast the look-ahead, so the last 654 would be audible if the node did not
  // silence its output.
  for (float v : out) ASSERT_EQ(v, 0.0f);
  // Flush comes before the lock and the checks, so that blocks still queued are delivered first.
  // Taking the lock earlier would block the callback.
  node.pluginAudio().Flush();
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(messages, (std::vector<size_t>(3, kBlock * sizeof(float))));
  EXPECT_EQ(received, loud);  // before limiting, in block order

  // Disconnected: the output is heard again.
  audio::pluginConnected = false;
  node.stop();
}

TEST_F(PeakLimiterNodeTest, PluginCommands) {
  struct Case {
    const char* text;
    const char* call;
    bool playingAfter;
  };
  // Commands are found inside the text, so RESTARTED counts as START, and START wins when STOP is
  // there too. A seek without a usable number goes to 0, and text after the number is ignored.
  const Case cases[] = {
      {"START", "play", true},          {"STOP", "stop", false},
      {"RESTARTED", "play", true},      {"START STOP", "play", true},
      {"SEEK 12.5", "seek 12.500000", false}, {"SEEK", "seek 0.000000", false},
      {"SEEK nan", "seek 0.000000", false},   {"SEEK 3.5s", "seek 3.500000", false},
      {"HELLO", "", false},
  };
  std::string last;
  audio::PluginSeekCallback = [&](double seconds) { last = "seek " + std::to_string(seconds); };
  audio::PluginPlayCallback = [&] { last = "play"; };
  audio::PluginStopCallback = [&] { last = "stop"; };
  for (const Case& c : cases) {
    last.clear();
    audio::pluginPlaying = false;
    // strlen leaves out the terminating zero, so the node has to parse a payload that is not a C
    // string.
    node.messageReceived(juce::MemoryBlock(c.text, std::strlen(c.text)));
    EXPECT_EQ(last, c.call) << c.text;
    EXPECT_EQ(audio::pluginPlaying.load(), c.playingAfter) << c.text;
  }
}

}  // namespace
