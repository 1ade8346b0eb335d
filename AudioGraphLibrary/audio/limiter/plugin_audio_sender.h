#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <vector>

namespace audio {

// Carries the master signal from the audio thread to the plug-in connection.
// The audio thread only copies a block into a ring prepared in advance; a
// sender thread takes the blocks out in order and writes each as one message,
// so the audio thread never touches the socket or the allocator.
class PluginAudioSender : private juce::Thread {
 public:
  using Send = std::function<void(const juce::MemoryBlock& payload)>;
  // About 3 s at 44.1 kHz of queued samples before blocks are dropped.
  static constexpr int kCapacity = 1 << 17;

  PluginAudioSender();
  ~PluginAudioSender() override;

  // Message thread. An empty function stops sending.
  void SetSend(Send send);
  // Audio thread: queues one block of samples; false when it did not fit.
  bool Push(const float* samples, int count);
  // Waits until every queued block has been handed to Send (for tests and
  // orderly shutdown; never on the audio thread).
  void Flush();

 private:
  void run() override;
  bool SendOne();

  juce::AbstractFifo fifo_{kCapacity};
  std::vector<float> ring_;  // each block: its length (as bits), then its samples
  std::mutex sendMutex_;     // guards send_ between SetSend and the sender thread
  Send send_;
};

}  // namespace audio
