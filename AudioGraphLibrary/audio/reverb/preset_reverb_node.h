#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "audio/node/processor_base.h"
#include "audio/reverb/hall/hall_dsp.h"
#include "audio/reverb/plate/plate_dsp.h"
#include "audio/reverb/room/room_dsp.h"

namespace audio {

// The reverb of a singing track: dry signal plus one of six preset reverbs
// (two hall, two plate, two room) scaled by the track's wet ratio.
class PresetReverbNode : public ProcessorBase {
 public:
  static constexpr int kPresetCount = 6;
  static constexpr int kDryFrames = 4096;

  explicit PresetReverbNode(float sampleRate);
  ~PresetReverbNode() override;

  const juce::String getName() const override { return "PresetReverb"; }
  void prepareToPlay(double, int) override {}
  void reset() override {}
  // Off the audio thread: from the next block on the node renders like a new one,
  // with no tail, delay line, filter or modulation state of what it rendered
  // before. Fresh processors are built here and taken over at that block.
  void requestReset();
  // Off the audio thread, ahead of requestReset: builds the fresh processors
  // now (their delay lines are most of a megabyte to clear), so that
  // requestReset only hands them over while the transport waits for it.
  void prepareReset();
  void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

  // The processors are built the first time the reverb is switched on (most
  // tracks never use theirs, and each set is about a megabyte of delay lines);
  // until then the node passes every block through.
  void setOn(int on);
  // type 0..5, wet level in dB; applied by the audio thread at the next block
  // in which the reverb is on. Other types are ignored there.
  void setPreset(int type, float decibels);
  // The processors for the new rate are built here, off the audio thread, and
  // handed over at the start of the next block; the old ones are freed on a
  // later call or with the node, never while the audio thread may use them.
  void setSampleRate(int sampleRate) override;

  int presetType() const { return presetType_.load(); }
  float wetRatio() const { return wetRatio_.load(); }

 private:
  // The processors of the preset families asked for (bits 1 << family: hall,
  // plate, room) and the one in use, all at one rate. Each family costs its
  // delay lines' memory, so only the families the presets need are built.
  struct Processors {
    Processors(double rate, unsigned families);
    const int rate;
    const unsigned families;
    std::shared_ptr<hall::HallDSP> hall;
    std::shared_ptr<plate::PlateDSP> plate;
    std::shared_ptr<room::RoomDSP> room;
    AbstractDSP* current = nullptr;
    int loadedType = -1;
    // False, and nothing changes, when the type's family was not built.
    bool Load(int type);
  };

  // 0 hall, 1 plate, 2 room; -1 for a type that is none.
  static int FamilyOf(int type);
  // The families of the applied and the requested preset.
  unsigned WantedFamilies() const;
  void PublishFreshProcessors(int sampleRate);
  // A set for the applied preset at the rate, with nothing rendered yet.
  std::unique_ptr<Processors> BuildProcessors(int sampleRate) const;
  void Publish(std::unique_ptr<Processors> fresh);
  void AdoptPendingProcessors();
  void FreeRetiredProcessors();
  void Render(float* left, float* right, int frames);

  std::atomic<int> on_{0};
  std::atomic<int> presetType_{0};
  std::atomic<float> wetRatio_{0.0f};
  std::atomic<bool> presetChanged_{false};
  // The last valid preset the audio thread applied; new processors start with it.
  std::atomic<int> appliedType_{0};

  // The families of the set built last, and whether the reverb was ever
  // switched on; off the audio thread only.
  unsigned builtFamilies_ = 0;
  bool engaged_ = false;
  std::unique_ptr<Processors> active_;  // touched by the audio thread only; null until engaged
  std::unique_ptr<Processors> prepared_;  // off the audio thread only
  std::atomic<Processors*> pending_{nullptr};
  std::atomic<Processors*> retired_{nullptr};
  std::array<float, 2 * kDryFrames> dry_{};
};

}  // namespace audio
