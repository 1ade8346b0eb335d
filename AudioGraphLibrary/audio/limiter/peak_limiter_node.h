#pragma once

#include <array>
#include <atomic>

#include "audio/limiter/consumer_node.h"
#include "audio/limiter/limiter_stage.h"
#include "audio/limiter/plugin_audio_sender.h"
#include "audio/node/level_window.h"

namespace audio {

// The last node before the output: the engine's master clock, the master
// meter, the optional look-ahead limiter, and the point where the DAW
// plug-in receives the mix and takes over the output while it plays.
class PeakLimiterNode : public ConsumerNode {
 public:
  static constexpr float kCeiling = 0.98f;

  PeakLimiterNode();
  ~PeakLimiterNode() override;

  const juce::String getName() const override { return "PeakLimiterNode"; }
  void reset() override {}
  // Moves the stages to the device rate; a stage that refuses it keeps its
  // settings. The node's own rate is left alone.
  void prepareToPlay(double sampleRate, int maximumBlockSize) override;
  void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
  void advance(int samples) override;

  void enableLimiter();
  bool isLimiterEnabled() const { return limiterEnabled.load(); }
  // Done by the audio thread at the start of the next block, so it never
  // overlaps the stages' processing.
  void resetLimiterStages();
  double getPositionSeconds();
  const LimiterStage& stage(int channel) const { return stages[channel & 1]; }

  // A text command from the plug-in (message thread).
  void messageReceived(const juce::MemoryBlock& message);
  // Where the master signal goes while a plug-in is connected and playing.
  PluginAudioSender& pluginAudio() { return pluginSender; }

  static void PlayCallback();
  static void StopCallback();

 private:
  void ReportPluginState();

  std::array<LimiterStage, 2> stages;
  const int rmsWindowBlocks;
  LevelWindow leftWindow;
  LevelWindow rightWindow;
  std::atomic<bool> limiterEnabled{false};
  std::atomic<bool> stageResetRequested{false};
  PluginAudioSender pluginSender;
};

}  // namespace audio
