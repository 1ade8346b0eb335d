#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <chrono>
#include <memory>

namespace audio {

// A device type that scans through the type it wraps only when its list may
// have changed. JUCE scans every type twice while it first sets up a device
// and the engine asks once more for the names; for JACK each scan opens and
// closes a client of its own, about a tenth of a second each.
class CachedScanDeviceType : public juce::AudioIODeviceType, private juce::AudioIODeviceType::Listener {
 public:
    using Clock = std::chrono::steady_clock;
    // A list this young is kept even after a change report: opening a device
    // reports its own port connections, which change no device name.
    static constexpr std::chrono::milliseconds kFreshFor{2000};

    CachedScanDeviceType(std::unique_ptr<juce::AudioIODeviceType> wrapped,
                         std::chrono::milliseconds freshFor = kFreshFor);
    ~CachedScanDeviceType() override;

    // Scans unless the last scan is still good: none since a change report,
    // or one younger than freshFor.
    void scanForDevices() override;
    // Scans whatever the state of the list.
    void Rescan();

    juce::StringArray getDeviceNames(bool wantInputNames) const override;
    int getDefaultDeviceIndex(bool forInput) const override;
    int getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override;

    int scanCount() const { return scans_; }

 private:
    void audioDeviceListChanged() override;

    std::unique_ptr<juce::AudioIODeviceType> wrapped_;
    const std::chrono::milliseconds freshFor_;
    bool scanned_ = false;
    bool stale_ = false;
    Clock::time_point lastScan_{};
    int scans_ = 0;
};

// The device manager whose types are CachedScanDeviceTypes.
class CachedScanDeviceManager : public juce::AudioDeviceManager {
 public:
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override;
    // The current type, or null before the types exist.
    CachedScanDeviceType* currentCachedType() const;
};

}  // namespace audio
