#include "audio/reverb/preset_reverb_node.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>

namespace audio {

PresetReverbNode::Processors::Processors(double sampleRate, unsigned familySet)
    : rate(static_cast<int>(sampleRate)), families(familySet) {
  if (families & 1u) hall = std::make_shared<hall::HallDSP>(rate);
  if (families & 2u) plate = std::make_shared<plate::PlateDSP>(rate);
  if (families & 4u) room = std::make_shared<room::RoomDSP>(rate);
  current = hall ? static_cast<AbstractDSP*>(hall.get())
                 : plate ? static_cast<AbstractDSP*>(plate.get()) : room.get();
}

bool PresetReverbNode::Processors::Load(int type) {
  // Even presets are a family's first row, odd ones its second.
  const int row = type % 2;
  switch (FamilyOf(type)) {
    case 0:
      if (!hall) return false;
      hall->loadPreset(row);
      current = hall.get();
      break;
    case 1:
      if (!plate) return false;
      plate->loadPreset(row);
      current = plate.get();
      break;
    case 2:
      if (!room) return false;
      room->loadPreset(row);
      current = room.get();
      break;
    default:
      return false;
  }
  loadedType = type;
  return true;
}

int PresetReverbNode::FamilyOf(int type) {
  return type >= 0 && type < kPresetCount ? type / 2 : -1;
}

unsigned PresetReverbNode::WantedFamilies() const {
  unsigned families = 0;
  for (int type : {appliedType_.load(), presetType_.load()}) {
    if (FamilyOf(type) >= 0) families |= 1u << FamilyOf(type);
  }
  return families != 0 ? families : 1u;
}

PresetReverbNode::PresetReverbNode(float sampleRate) {
  ProcessorBase::setSampleRate(static_cast<int>(sampleRate));
}

PresetReverbNode::~PresetReverbNode() {
  delete pending_.exchange(nullptr);
  delete retired_.exchange(nullptr);
}

void PresetReverbNode::setOn(int on) {
  // Published before the switch, so a block that sees it on finds them.
  if (on != 0 && !engaged_) {
    engaged_ = true;
    PublishFreshProcessors(getSampleRate());
  }
  on_.store(on);
}

void PresetReverbNode::setPreset(int type, float decibels) {
  const float ratio = static_cast<float>(std::pow(10.0, decibels / 20.0));
  presetType_.store(type);
  wetRatio_.store(ratio);
  presetChanged_.store(true, std::memory_order_release);
  LOG(INFO) << "Ratio " << ratio;
  // A family not built yet comes as a fresh set, which the audio thread takes
  // over before it applies the preset; the family in use starts anew with it,
  // as it did when its processor was set aside for another.
  const int family = FamilyOf(type);
  if (engaged_ && family >= 0 && (builtFamilies_ & (1u << family)) == 0) PublishFreshProcessors(getSampleRate());
}

void PresetReverbNode::setSampleRate(int sampleRate) {
  ProcessorBase::setSampleRate(sampleRate);
  if (engaged_) PublishFreshProcessors(sampleRate);
}

// The processors' own reset() leaves part of their state behind; new ones
// start exactly as the node's first did.
void PresetReverbNode::requestReset() {
  if (!engaged_) return;  // nothing rendered yet
  std::unique_ptr<Processors> fresh = std::move(prepared_);
  if (fresh == nullptr || fresh->rate != getSampleRate() || fresh->families != WantedFamilies()) {
    fresh = BuildProcessors(getSampleRate());
  }
  Publish(std::move(fresh));
}

void PresetReverbNode::prepareReset() {
  if (engaged_) prepared_ = BuildProcessors(getSampleRate());
}

void PresetReverbNode::PublishFreshProcessors(int sampleRate) { Publish(BuildProcessors(sampleRate)); }

std::unique_ptr<PresetReverbNode::Processors> PresetReverbNode::BuildProcessors(int sampleRate) const {
  auto fresh = std::make_unique<Processors>(sampleRate, WantedFamilies());
  fresh->Load(appliedType_.load());
  return fresh;
}

void PresetReverbNode::Publish(std::unique_ptr<Processors> fresh) {
  builtFamilies_ = fresh->families;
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
  if (active_ == nullptr) {
    active_.reset(fresh);
    return;
  }
  retired_.store(active_.release(), std::memory_order_release);
  active_.reset(fresh);
}

void PresetReverbNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
  if (replayPrerendered(buffer)) return;
  // Read before the hand-over: the processors switching on published are
  // then taken over in this block.
  const bool on = on_.load() != 0;
  AdoptPendingProcessors();
  if (!on || active_ == nullptr) return;
  if (presetChanged_.exchange(false, std::memory_order_acq_rel)) {
    const int type = presetType_.load();
    if (active_->Load(type)) {
      appliedType_.store(type);
    } else if (FamilyOf(type) >= 0) {
      // Its family is still on the way: try again at the next block.
      presetChanged_.store(true, std::memory_order_release);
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
