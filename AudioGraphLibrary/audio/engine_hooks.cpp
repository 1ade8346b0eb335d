/*
 * Holds the process-wide engine hooks and the closed flag, with plain functions around them. A
 * setter moves its callback into a hook and returns only when no call of that hook is still
 * running, so a handler that calls its own setter would wait forever for itself. A Notify function
 * runs the current handler on the calling thread and does nothing while the hook is empty.
 */
#include "audio/engine_hooks.h"

#include <utility>

namespace audio {

std::atomic<bool> AudioEngineClosed{false};

// These start out empty by constant initialisation, so a hook can already be assigned or fired
// from another file's static initialiser.
EngineHook<void(double)> PlayPositionCallback;
EngineHook<void()> PlayEndCallback;
EngineHook<void()> DecodedAudioInMemoryCallback;
EngineHook<void(int, float, float)> RmsCallback;
EngineHook<void(double)> ExportProgressCallback;
EngineHook<void()> ExportEndCallback;
EngineHook<void()> AudioDeviceListChangedCallback;
EngineHook<void()> AudioDeviceFailureCallback;
EngineHook<void()> SampleRateResetCallback;
EngineHook<void(int, bool)> MidiNoteCallback;
EngineHook<void(int)> MidiMachineControlCallback;
EngineHook<void(bool)> PluginConnectionCallback;
EngineHook<void()> PluginPlayCallback;
EngineHook<void()> PluginStopCallback;
EngineHook<void(double)> PluginSeekCallback;

void SetRmsCallback(std::function<void(int, float, float)> callback) { RmsCallback = std::move(callback); }
void SetExportEndCallback(std::function<void()> callback) { ExportEndCallback = std::move(callback); }
void SetAudioDeviceListChangedCallback(std::function<void()> callback) {
    AudioDeviceListChangedCallback = std::move(callback);
}
void SetAudioDeviceFailureCallback(std::function<void()> callback) {
    AudioDeviceFailureCallback = std::move(callback);
}
void SetSampleRateResetCallback(std::function<void()> callback) {
    SampleRateResetCallback = std::move(callback);
}
void SetMidiNoteCallback(std::function<void(int, bool)> callback) { MidiNoteCallback = std::move(callback); }
void SetMidiMachineControlCallback(std::function<void(int)> callback) {
    MidiMachineControlCallback = std::move(callback);
}

// Returns only after the handler does, so a slow handler holds up the audio or export thread that
// reports the position.
void NotifyPlayPosition(double seconds) { PlayPositionCallback(seconds); }
void NotifyPlayEnd() { PlayEndCallback(); }
void NotifyRms(int node_id, float left, float right) { RmsCallback(node_id, left, right); }
void NotifyExportProgress(double progress) { ExportProgressCallback(progress); }
void NotifyAudioDeviceListChanged() { AudioDeviceListChangedCallback(); }
void NotifySampleRateReset() { SampleRateResetCallback(); }
void NotifyMidiNote(int note, bool on) { MidiNoteCallback(note, on); }
void NotifyMidiMachineControl(int command) { MidiMachineControlCallback(command); }
void NotifyDecodedAudioInMemory() { DecodedAudioInMemoryCallback(); }

}  // namespace audio
