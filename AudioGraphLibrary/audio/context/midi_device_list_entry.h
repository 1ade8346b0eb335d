#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace audio {

// One MIDI input the system offers, with the input opened on it (if any).
struct MidiDeviceListEntry : juce::ReferenceCountedObject {
    using Ptr = juce::ReferenceCountedObjectPtr<MidiDeviceListEntry>;

    explicit MidiDeviceListEntry(juce::MidiDeviceInfo info) : deviceInfo(std::move(info)) {}
    ~MidiDeviceListEntry() override {
        if (inDevice != nullptr) {
            inDevice->stop();
        }
    }

    juce::MidiDeviceInfo deviceInfo;
    std::unique_ptr<juce::MidiInput> inDevice;
    std::unique_ptr<juce::MidiOutput> outDevice;
};

}  // namespace audio
