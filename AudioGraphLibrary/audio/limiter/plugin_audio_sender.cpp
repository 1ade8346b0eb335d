/*
 * Queues blocks of samples in a ring on the audio thread and hands them to a callback from a
 * thread of its own. Push writes a length slot followed by the samples, and run polls for such
 * blocks and lets SendOne turn each into one payload. The ring has one writer and one reader,
 * which is what AbstractFifo requires.
 */
#include "audio/limiter/plugin_audio_sender.h"

#include <cstring>
#include <utility>

namespace audio {
namespace {

constexpr int kPollMs = 2;

// Copies the bits and does not convert the value, so only SlotToLength can read it back.
float LengthToSlot(int length) {
  float slot;
  std::memcpy(&slot, &length, sizeof slot);
  return slot;
}

int SlotToLength(float slot) {
  int length;
  std::memcpy(&length, &slot, sizeof length);
  return length;
}

}  // namespace

PluginAudioSender::PluginAudioSender()
    : juce::Thread("plug-in audio sender"), ring_(static_cast<size_t>(kCapacity), 0.0f) {
  startThread();
}

PluginAudioSender::~PluginAudioSender() {
  // The thread uses the members, so it has to end before they are destroyed.
  stopThread(1000);
}

void PluginAudioSender::SetSend(Send send) {
  // Once this returns, the former function is neither running nor called again. The function
  // itself must not call SetSend, as the lock is held around it.
  std::lock_guard<std::mutex> lock(sendMutex_);
  send_ = std::move(send);
}

bool PluginAudioSender::Push(const float* samples, int count) {
  if (count <= 0) return true;
  int start1, size1, start2, size2;
  fifo_.prepareToWrite(count + 1, start1, size1, start2, size2);
  if (size1 + size2 < count + 1) return false;  // full: drop the block, keep the order
  ring_[static_cast<size_t>(start1)] = LengthToSlot(count);
  // The length takes the first slot, hence size1 - 1. With 4 samples and 2 slots left before the
  // end, one sample follows the length and three go to the start of the ring.
  std::memcpy(ring_.data() + start1 + 1, samples, static_cast<size_t>(size1 - 1) * sizeof(float));
  std::memcpy(ring_.data() + start2, samples + (size1 - 1), static_cast<size_t>(size2) * sizeof(float));
  // Publishes length and samples together, so a reader that finds a length also finds its whole
  // block.
  fifo_.finishedWrite(count + 1);
  return true;
}

bool PluginAudioSender::SendOne() {
  if (fifo_.getNumReady() < 1) return false;
  int start1, size1, start2, size2;
  fifo_.prepareToRead(1, start1, size1, start2, size2);
  const int length = SlotToLength(ring_[static_cast<size_t>(start1)]);
  fifo_.finishedRead(1);
  juce::MemoryBlock payload(static_cast<size_t>(length) * sizeof(float));
  auto* out = static_cast<float*>(payload.getData());
  fifo_.prepareToRead(length, start1, size1, start2, size2);
  std::memcpy(out, ring_.data() + start1, static_cast<size_t>(size1) * sizeof(float));
  std::memcpy(out + size1, ring_.data() + start2, static_cast<size_t>(size2) * sizeof(float));
  fifo_.finishedRead(size1 + size2);
  std::lock_guard<std::mutex> lock(sendMutex_);
  // Without a function the block is still taken out and discarded, which keeps the ring from
  // filling up.
  if (send_) send_(payload);
  return true;
}

void PluginAudioSender::run() {
  while (!threadShouldExit()) {
    while (SendOne()) {
    }
    wait(kPollMs);
  }
}

void PluginAudioSender::Flush() {
  while (fifo_.getNumReady() > 0) juce::Thread::sleep(1);
  // The last block may still be in Send; taking the lock waits for it.
  std::lock_guard<std::mutex> lock(sendMutex_);
}

}  // namespace audio
