/*
 * Ends the graph: each block is offered to the plug-in, limited if enabled, metered, counted into
 * the play position, and silenced if the plug-in plays the sound instead. Other threads reach the
 * audio thread through atomic flags that processBlock reads, so the limiter stages are reset only
 * between blocks. Commands from the plug-in arrive in messageReceived, which records the playing
 * state and calls the engine's hooks.
 */
#include "audio/limiter/peak_limiter_node.h"

#include <glog/logging.h>

#include <cmath>

#include "audio/engine_hooks.h"
#include "audio/limiter/plugin_state.h"

namespace audio {
namespace {

constexpr int kAttackMs = 20;
constexpr float kReleaseMs = 20.0f;

}  // namespace

// Each stage handles one channel, so left and right are limited independently. The rate given here
// is the highest the stages will accept later. At 44100 the window length is 44100 * 0.3 / 256 =
// 51.68, cut to 51; it must stay declared before the two windows that are built from it.
PeakLimiterNode::PeakLimiterNode()
    : stages{LimiterStage(kAttackMs, kReleaseMs, kCeiling, 1, getSampleRate()),
             LimiterStage(kAttackMs, kReleaseMs, kCeiling, 1, getSampleRate())},
      rmsWindowBlocks(static_cast<int>(getSampleRate() * 0.3 * 0.00390625)),
      leftWindow(rmsWindowBlocks),
      rightWindow(rmsWindowBlocks) {}

PeakLimiterNode::~PeakLimiterNode() = default;

void PeakLimiterNode::prepareToPlay(double sampleRate, int) {
  for (LimiterStage& stage : stages) stage.setSampleRate(static_cast<int>(sampleRate));
}

void PeakLimiterNode::enableLimiter() {
  limiterEnabled.store(true);
}

// Several requests before the next block lead to a single reset.
void PeakLimiterNode::resetLimiterStages() {
  stageResetRequested.store(true);
}

double PeakLimiterNode::getPositionSeconds() {
  return static_cast<double>(getPosition()) / getSampleRate();
}

void PeakLimiterNode::advance(int samples) {
  // Reports the start of the block, as the position moves on only afterwards.
  if (PlayPositionCallback) PlayPositionCallback(getPositionSeconds());
  position.fetch_add(samples);
}

void PeakLimiterNode::PlayCallback() {
  LOG(INFO) << "audio::PeakLimiterNode::PlayCallback";
  if (PluginPlayCallback) PluginPlayCallback();
}

void PeakLimiterNode::StopCallback() {
  LOG(INFO) << "audio::PeakLimiterNode::StopCallback";
  if (PluginStopCallback) PluginStopCallback();
}

void PeakLimiterNode::messageReceived(const juce::MemoryBlock& message) {
  const juce::String text = message.toString();
  LOG(INFO) << "audio::PeakLimiterNode::messageReceived" << ", " << text.toStdString();
  // The first match wins, so a text with both START and STOP counts as START.
  if (text.contains("START")) {
    pluginPlaying.store(true);
    PlayCallback();
  } else if (text.contains("STOP")) {
    pluginPlaying.store(false);
    StopCallback();
  } else if (text.contains("SEEK")) {
    // The last space-separated piece; only its leading number counts, and
    // anything that is not a finite number of seconds seeks to the start.
    double seconds = text.fromLastOccurrenceOf(" ", false, false).getDoubleValue();
    if (!std::isfinite(seconds)) seconds = 0.0;
    if (PluginSeekCallback) PluginSeekCallback(seconds);
  }
}

void PeakLimiterNode::ReportPluginState() {
  // On the audio thread: the hooks are called without the log lines the
  // message-thread path writes, as logging may block.
  if (pluginPlaying.load()) {
    // Seeks first, so that playing begins from the current position.
    if (PluginSeekCallback) PluginSeekCallback(getPositionSeconds());
    if (PluginPlayCallback) PluginPlayCallback();
  } else if (PluginStopCallback) {
    PluginStopCallback();
  }
}

void PeakLimiterNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
  const int samples = buffer.getNumSamples();
  const int channels = buffer.getNumChannels();
  const bool connected = pluginConnected.load();

  // The connection is tested first, so a change raised while disconnected stays pending.
  if (connected && pluginStateChanged.exchange(false)) ReportPluginState();
  // The plug-in receives the first channel only, taken before the limiter. If the queue is full,
  // this block is lost to it.
  if (connected && isPlaying() && channels > 0) pluginSender.Push(buffer.getReadPointer(0), samples);

  if (stageResetRequested.exchange(false))
    for (LimiterStage& stage : stages) stage.reset();
  if (limiterEnabled.load())
    for (int c = 0; c < std::min(channels, 2); ++c) stages[c].process(buffer.getWritePointer(c), samples);

  if (samples > 0 && channels > 0 && channels <= 2) {
    // The meter takes one sample per block, after limiting, so its window spans blocks and not
    // samples.
    leftWindow.Push(buffer.getSample(0, 0));
    if (channels == 2) rightWindow.Push(buffer.getSample(1, 0));
  }
  const float left = leftWindow.Rms();
  const float right = channels == 2 ? rightWindow.Rms() : left;
  if (getNodeId() >= 0 && RmsCallback) RmsCallback(getNodeId(), left, right);

  // The position stands still while the node is not playing, though limiting and metering go on.
  if (isPlaying()) advance(samples);

  // The plug-in's host plays the sound while the plug-in plays.
  if (connected && pluginPlaying.load()) buffer.clear();
}

}  // namespace audio
