#include "audio/reverb/preset_reverb_node.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>

namespace audio {

PresetReverbNode::Processors::Processors(double rate)
    : hall(std::make_shared<hall::HallDSP>(rate)),
      plate(std::make_shared<plate::PlateDSP>(rate)),
      room(std::make_shared<room::RoomDSP>(rate)),
      current(hall.get()) {}

void PresetReverbNode::Processors::Load(int type) {
  // Even presets are a family's first row, odd ones its second.
  const int row = type % 2;
  if (type < 2) {
    hall->loadPreset(row);
    current = hall.get();
  } else if (type < 4) {
    plate->loadPreset(row);
    current = plate.get();
  } else {
    room->loadPreset(row);
    current = room.get();
  }
  loadedType = type;
}

PresetReverbNode::PresetReverbNode(float sampleRate)
    : active_(std::make_unique<Processors>(sampleRate)) {
  ProcessorBase::setSampleRate(static_cast<int>(sampleRate));
}

PresetReverbNode::~PresetReverbNode() {
  delete pending_.exchange(nullptr);
  delete retired_.exchange(nullptr);
}

void PresetReverbNode::setOn(int on) {
  on_.store(on);
}

void PresetReverbNode::setPreset(int type, float decibels) {
  const float ratio = static_cast<float>(std::pow(10.0, decibels / 20.0));
  presetType_.store(type);
  wetRatio_.store(ratio);
  presetChanged_.store(true, std::memory_order_release);
  LOG(INFO) << "Ratio " << ratio;
}

void PresetReverbNode::setSampleRate(int sampleRate) {
  ProcessorBase::setSampleRate(sampleRate);
  PublishFreshProcessors(sampleRate);
}

// The processors' own reset() leaves part of their state behind; new ones
// start exactly as the node's first did.
void PresetReverbNode::requestReset() { PublishFreshProcessors(getSampleRate()); }

void PresetReverbNode::PublishFreshProcessors(int sampleRate) {
  auto fresh = std::make_unique<Processors>(sampleRate);
  fresh->Load(appliedType_.load());
  // Free what the audio thread left behind before and after publishing, so
  // at most one retired set waits and the audio thread always finds room.
  FreeRetiredProcessors();
  delete pending_.exchange(fresh.release(), std::memory_order_acq_rel);
  FreeRetiredProcessors();
}

void PresetReverbNode::FreeRetiredProcessors() {
  delete retired_.exchange(nullptr, std::memory_order_acq_rel);
}

void PresetReverbNode::AdoptPendingProcessors() {
  if (pending_.load(std::memory_order_acquire) == nullptr) return;
  if (retired_.load(std::memory_order_acquire) != nullptr) return;  // next block
  Processors* fresh = pending_.exchange(nullptr, std::memory_order_acq_rel);
  if (fresh == nullptr) return;
  // A preset applied since the set was built must carry over.
  const int applied = appliedType_.load();
  if (fresh->loadedType != applied) fresh->Load(applied);
  retired_.store(active_.release(), std::memory_order_release);
  active_.reset(fresh);
}

void PresetReverbNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
  AdoptPendingProcessors();
  if (on_.load() == 0) return;
  if (presetChanged_.exchange(false, std::memory_order_acq_rel)) {
    const int type = presetType_.load();
    if (type >= 0 && type < kPresetCount) {
      active_->Load(type);
      appliedType_.store(type);
    }
  }
  if (buffer.getNumChannels() < 2) return;
  float* left = buffer.getWritePointer(0);
  float* right = buffer.getWritePointer(1);
  const int frames = buffer.getNumSamples();
  // Blocks longer than the dry copy are rendered in parts; the processors'
  // state runs on across the parts, so the result is the same.
  for (int offset = 0; offset < frames; offset += kDryFrames)
    Render(left + offset, right + offset, std::min(kDryFrames, frames - offset));
  buffer.setNotClear();
}

void PresetReverbNode::Render(float* left, float* right, int frames) {
  // Only the frames of this part are copied: clearing the whole 32 KB copy
  // cost more than the copy itself at the export's 256-frame blocks.
  std::copy(left, left + frames, dry_.begin());
  std::copy(right, right + frames, dry_.begin() + frames);
  float* channels[2] = {left, right};
  active_->current->process(channels, channels, static_cast<unsigned>(frames));
  const float wet = wetRatio_.load();
  const float* dryLeft = dry_.data();
  const float* dryRight = dry_.data() + frames;
  for (int i = 0; i < frames; ++i) {
    left[i] = wet * left[i] + dryLeft[i];
    right[i] = wet * right[i] + dryRight[i];
  }
}

}  // namespace audio
