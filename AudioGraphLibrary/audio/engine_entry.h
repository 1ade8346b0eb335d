#pragma once

#include "audio/context/audio_context.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The engine's flat entry points: each works on the one audio context. Those that
// test the engine-closed flag give a neutral result after destroy instead of
// building a new engine.
namespace audio {

class Fragment;

void InitAudioContext();
bool Exists();
bool create();
bool start();
bool stop();
void destroy();
std::vector<std::string> getOutputAudioDeviceNames();
std::string getCurrentOutputDeviceName();
void setOutputAudioDevice(std::string name);
int getSampleRate();
int getMasterNodeId();
void EnablePeakLimiter();
void SetMIDIInput(int index);
std::vector<std::string> GetMidiInputNames();

void startBeat();
void stopBeat();
void seek(double seconds);
bool isPlaying();
void startMetronome();
void stopMetronome();
void SetSongTempos(TempoList tempos);
void SetMetronomeSignatures(SignatureList signatures);
void stopAllNotes();
void LiveNoteOn(int track_id, int note);
void LiveNoteOff(int track_id, int note);
void SetMidiRecordMode(int mode);
void PreviewPianoKey(int key);
bool LoadPianoSample(const std::vector<uint8_t>& bytes, int note);

int addTrack(int type);
bool removeTrack(int track_id);
void removeAllTracks();
// Track changes between the two rebuild the graph once, at the end (they nest).
void beginTrackBatch();
void endTrackBatch();
void setTrackMute(int track_id, bool mute);
void setMasterVolume(float volume);
void setAISingerUserVolume(int track_id, float volume);
void setRawAudioUserVolume(int track_id, float volume);
void setAISingerSourceVolume(int track_id, float volume);
void setAISingerPanorama(int track_id, float pan);
void setRawAudioPanorama(int track_id, float pan);
void SetPresetReverbSwitch(int track_id, bool on);
void SetPresetReverb(int track_id, int preset, float level_db);
int64_t addAISingerPattern(int track_id, double real_start, double real_end, double play_start, double play_end);
bool removeAISingerPattern(int track_id, int64_t pattern_id);
bool removeRawAudioPattern(int track_id, int64_t pattern_id);
bool setAISingerPatternRange(int track_id, int64_t pattern_id, double real_start, double real_end,
                             double play_start, double play_end);
bool setRawAudioPatternRange(int track_id, int64_t pattern_id, double real_start, double real_end,
                             double play_start, double play_end);
void MuteAISingerPattern(int track_id, int64_t pattern_id, bool mute);
void MuteRawAudioPattern(int track_id, int64_t pattern_id, bool mute);
int64_t addRawAudioPattern(int track_id, double real_start, double real_end, double play_start, double play_end,
                           std::string path);
// Clamped to [-6, 6] semitones.
void SetRawAudioPatternPitch(int track_id, int64_t pattern_id, float semitones);
// The decoded copy a waveform is drawn from (immutable, shared), with the
// channels worth drawing; null when not found.
std::shared_ptr<const CachedAudio> getRawAudioPatternWave(int track_id, int64_t pattern_id, double& duration,
                                                          int& sample_rate, int& channels);
double getRawAudioPatternRealDuration(int track_id, int64_t pattern_id);
void SetVolumeCurve(int track_id, int64_t pattern_id, int index, std::vector<float> curve);
int64_t addAISingerFragment(int track_id, int64_t pattern_id, std::shared_ptr<Fragment> fragment);
bool removeAISingerFragment(int track_id, int64_t pattern_id, int64_t fragment_id);

// The longest export, and the latest start of one, in seconds.
constexpr double kLongestExportSeconds = 3600.0;

// Takes over both vectors.
bool ExportAudioSeparately(std::vector<int>&& track_ids, std::vector<std::string>&& paths,
                           std::map<std::string, std::string> tags, int channels, int sample_rate, int bits,
                           double start, double duration);
void cancelExport();
// The files of the last export that did not reach their place (a full disk).
std::vector<std::string> UnwrittenExportFiles();
// Seconds; 0 for a file that does not open. The stream's rate goes to *sample_rate.
double GetAudioFileDuration(const std::string& path, int* sample_rate = nullptr);
// finish runs on each complete result, under its temporary name, before it
// replaces the file; false leaves that file as it was.
bool PrependAudioToFiles(const std::string& clip_path, const std::vector<std::string>& paths,
                         const std::function<bool(const std::string&)>& finish = {});

}  // namespace audio
