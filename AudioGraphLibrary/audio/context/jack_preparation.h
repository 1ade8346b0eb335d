#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace audio {

// JACK's device scan and the client of its default output, made on a thread of
// their own while the program starts. Each JACK client costs a server round trip
// and a first walk of the server's port table (about a tenth of a second); made
// early, the engine's start takes them over instead of waiting for them.
class PreparedJack {
public:
    // Any thread: starts the preparation, once per process; later calls do nothing.
    static void Start();
    // The JACK device type to use instead of a new one, handed over once: scanned,
    // with the prepared device for its default output (another device asked of it
    // closes that one; unasked, its client stays inactive until the type goes).
    // Waits for a preparation still running; null when none was started or it
    // was taken already.
    static std::unique_ptr<juce::AudioIODeviceType> TakeType();
};

}  // namespace audio
