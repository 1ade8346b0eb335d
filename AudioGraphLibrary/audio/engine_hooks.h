#pragma once

#include "audio/engine_hook.h"

#include <atomic>
#include <functional>

namespace audio {

// Set by the engine's shutdown and cleared by its start; code that may arrive after
// shutdown (rendering delivery, export start, views) tests it before touching the engine.
extern std::atomic<bool> AudioEngineClosed;

// The engine reports everything through these hooks; each fires on the thread named
// beside it and its handler must pass GUI work on itself.
extern EngineHook<void(double seconds)> PlayPositionCallback;         // audio / export thread
extern EngineHook<void()> PlayEndCallback;                            // audio thread
extern EngineHook<void(int node_id, float left, float right)> RmsCallback;  // audio / export
extern EngineHook<void(double progress)> ExportProgressCallback;      // export thread
extern EngineHook<void()> ExportEndCallback;                          // export thread
extern EngineHook<void()> AudioDeviceListChangedCallback;             // message thread
extern EngineHook<void()> AudioDeviceFailureCallback;                 // message thread
extern EngineHook<void()> SampleRateResetCallback;                    // message thread
extern EngineHook<void(int note, bool on)> MidiNoteCallback;          // MIDI input thread
extern EngineHook<void(int command)> MidiMachineControlCallback;      // MIDI input thread
extern EngineHook<void(bool connected)> PluginConnectionCallback;     // message thread
extern EngineHook<void()> PluginPlayCallback;                         // message / audio thread
extern EngineHook<void()> PluginStopCallback;                         // message / audio thread
extern EngineHook<void(double seconds)> PluginSeekCallback;           // message / audio thread
// Decoded audio could not go to the temporary folder and is held in memory.
extern EngineHook<void()> DecodedAudioInMemoryCallback;               // the decoding thread

void SetRmsCallback(std::function<void(int, float, float)> callback);
void SetExportEndCallback(std::function<void()> callback);
void SetAudioDeviceListChangedCallback(std::function<void()> callback);
void SetAudioDeviceFailureCallback(std::function<void()> callback);
void SetSampleRateResetCallback(std::function<void()> callback);
void SetMidiNoteCallback(std::function<void(int, bool)> callback);
void SetMidiMachineControlCallback(std::function<void(int)> callback);

void NotifyPlayPosition(double seconds);
void NotifyPlayEnd();
void NotifyRms(int node_id, float left, float right);
void NotifyExportProgress(double progress);
void NotifyAudioDeviceListChanged();
void NotifySampleRateReset();
void NotifyMidiNote(int note, bool on);
void NotifyMidiMachineControl(int command);
void NotifyDecodedAudioInMemory();

}  // namespace audio
