/*
 * Keeps one shared table of device callbacks that forward to AudioControl until a caller replaces
 * them.
 */
#include "view/dialog/sound_devices.h"

#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"

namespace quorvel {

namespace {
// Each lambda looks the singleton up when called, so building the table does not touch
// AudioControl.
SoundDevices FromAudioControl() {
    SoundDevices devices;
    devices.output_names = [] { return Singleton<AudioControl>::Instance()->OutputDeviceNames(); };
    devices.current_output = [] { return Singleton<AudioControl>::Instance()->CurrentOutputDeviceName(); };
    devices.switch_output = [](const QString& name) { Singleton<AudioControl>::Instance()->SwitchAudioDevice(name); };
    devices.midi_input_names = [] { return Singleton<AudioControl>::Instance()->MidiInputNames(); };
    devices.select_midi_input = [](int index) { Singleton<AudioControl>::Instance()->SelectMidiInput(index); };
    return devices;
}
}  // namespace

SoundDevices& SoundDevices::Get() {
    // Built on the first call and handed out by reference, so a replaced member reaches every
    // later user.
    static SoundDevices devices = FromAudioControl();
    return devices;
}

// Assigns into the same object; references from Get stay valid.
void SoundDevices::Reset() { Get() = FromAudioControl(); }

}  // namespace quorvel
