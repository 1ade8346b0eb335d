/*
 * Offers the engine as free functions, so callers need not hold the context object. Transport,
 * MIDI, track and export calls go through one accessor to the single AudioContext and hand back
 * its answer; the state lives there and none is kept here. Some calls look at the
 * AudioEngineClosed flag first and give a neutral answer once it is set. Reading a file's duration
 * and prepending a clip work on files alone and need no context.
 */
#include "audio/engine_entry.h"

#include "audio/engine_hooks.h"
#include "media/codec/audio_prepend.h"
#include "media/codec/ffmpeg_library.h"

#include <algorithm>
#include <utility>

namespace audio {

namespace {

// The pointer is dereferenced without a check, so GetInstance must not return null here.
AudioContext& Context() { return *AudioContext::GetInstance(); }

bool Closed() { return AudioEngineClosed.load(); }

}  // namespace

void InitAudioContext() {
    // The instance is asked for only for its side effect, and not at all once the engine is
    // closed.
    if (!Closed()) {
        AudioContext::GetInstance();
    }
}

bool Exists() { return AudioContext::Exists(); }
bool create() { return Context().create(); }
bool start() { return Context().start(); }
bool stop() { return Context().stop(); }
void destroy() { Context().destroy(); }
std::vector<std::string> getOutputAudioDeviceNames() { return Context().getOutputAudioDeviceNames(); }
std::string getCurrentOutputDeviceName() { return Context().getCurrentOutputDeviceName(); }
void setOutputAudioDevice(std::string name) { Context().setOutputAudioDevice(name); }
// Once the engine is closed, 0 stands for no rate, so a caller that divides by the result must
// check it first.
int getSampleRate() { return Closed() ? 0 : Context().getSampleRate(); }
int getMasterNodeId() { return Closed() ? 0 : Context().getMasterNodeId(); }
void EnablePeakLimiter() { Context().EnablePeakLimiter(); }
// The index counts in the order GetMidiInputNames gives. The context refreshes its list on this
// call, so an index from an older list may mean another device by now; one out of range changes
// nothing.
void SetMIDIInput(int index) { Context().SetMIDIInput(index); }
std::vector<std::string> GetMidiInputNames() { return Context().getMidiInputNames(); }

void startBeat() { Context().startBeat(); }
void stopBeat() { Context().stopBeat(); }
void seek(double seconds) { Context().seek(seconds); }
bool isPlaying() { return Context().isPlaying(); }
void startMetronome() { Context().startMetronome(); }
void stopMetronome() { Context().stopMetronome(); }
void SetSongTempos(TempoList tempos) { Context().SetSongTempos(std::move(tempos)); }
void SetMetronomeSignatures(SignatureList signatures) { Context().SetMetronomeSignatures(std::move(signatures)); }
void stopAllNotes() { Context().stopAllNotes(); }
// An id without a singer node plays the note on the piano, and notes outside 0 to 127 are dropped.
// LiveNoteOff chooses its target the same way, so it needs the same id to end the note.
void LiveNoteOn(int track_id, int note) { Context().LiveNoteOn(track_id, note); }
void LiveNoteOff(int track_id, int note) { Context().LiveNoteOff(track_id, note); }
void SetMidiRecordMode(int mode) { Context().SetMidiRecordMode(mode); }
void PreviewPianoKey(int key) { Context().PreviewPianoKey(key); }
// False when there is no piano, or when a note in the sampled range comes with bytes that do not
// decode.
bool LoadPianoSample(const std::vector<uint8_t>& bytes, int note) { return Context().LoadPianoSample(bytes, note); }

int addTrack(int type) { return Context().addTrack(type); }
bool removeTrack(int track_id) { return Context().removeTrack(track_id); }
void removeAllTracks() { Context().removeAllTracks(); }
void beginTrackBatch() { Context().beginTrackBatch(); }
void endTrackBatch() { Context().endTrackBatch(); }
void setTrackMute(int track_id, bool mute) { Context().setTrackMute(track_id, mute); }
void setMasterVolume(float volume) { Context().setMasterVolume(volume); }
void setAISingerUserVolume(int track_id, float volume) { Context().setAISingerUserVolume(track_id, volume); }
void setRawAudioUserVolume(int track_id, float volume) { Context().setRawAudioUserVolume(track_id, volume); }
void setAISingerSourceVolume(int track_id, float volume) { Context().setAISingerSourceVolume(track_id, volume); }
void setAISingerPanorama(int track_id, float pan) { Context().setAISingerPanorama(track_id, pan); }
void setRawAudioPanorama(int track_id, float pan) { Context().setRawAudioPanorama(track_id, pan); }
void SetPresetReverbSwitch(int track_id, bool on) { Context().SetPresetReverbSwitch(track_id, on); }
void SetPresetReverb(int track_id, int preset, float level_db) {
    Context().SetPresetReverb(track_id, preset, level_db);
}
int64_t addAISingerPattern(int track_id, double real_start, double real_end, double play_start, double play_end) {
    return Context().addAISingerPattern(track_id, real_start, real_end, play_start, play_end);
}
bool removeAISingerPattern(int track_id, int64_t pattern_id) {
    return Context().removeAISingerPattern(track_id, pattern_id);
}
bool removeRawAudioPattern(int track_id, int64_t pattern_id) {
    return Context().removeRawAudioPattern(track_id, pattern_id);
}
bool setAISingerPatternRange(int track_id, int64_t pattern_id, double real_start, double real_end,
                             double play_start, double play_end) {
    return Context().setAISingerPatternRange(track_id, pattern_id, real_start, real_end, play_start, play_end);
}
bool setRawAudioPatternRange(int track_id, int64_t pattern_id, double real_start, double real_end,
                             double play_start, double play_end) {
    return Context().setRawAudioPatternRange(track_id, pattern_id, real_start, real_end, play_start, play_end);
}
void MuteAISingerPattern(int track_id, int64_t pattern_id, bool mute) {
    Context().MuteAISingerPattern(track_id, pattern_id, mute);
}
void MuteRawAudioPattern(int track_id, int64_t pattern_id, bool mute) {
    Context().MuteRawAudioPattern(track_id, pattern_id, mute);
}
int64_t addRawAudioPattern(int track_id, double real_start, double real_end, double play_start, double play_end,
                           std::string path) {
    return Context().addRawAudioPattern(track_id, real_start, real_end, play_start, play_end, path);
}
void SetRawAudioPatternPitch(int track_id, int64_t pattern_id, float semitones) {
    // Limits the shift before the context sees it: 9 becomes 6, -7.5 becomes -6 and 2.5 stays as
    // it is.
    Context().SetRawAudioPatternPitch(track_id, pattern_id, std::clamp(semitones, -6.0f, 6.0f));
}
std::shared_ptr<const CachedAudio> getRawAudioPatternWave(int track_id, int64_t pattern_id, double& duration,
                                                          int& sample_rate, int& channels) {
    return Context().getRawAudioPatternWave(track_id, pattern_id, duration, sample_rate, channels);
}
double getRawAudioPatternRealDuration(int track_id, int64_t pattern_id) {
    return Context().getRawAudioPatternRealDuration(track_id, pattern_id);
}
void SetVolumeCurve(int track_id, int64_t pattern_id, int index, std::vector<float> curve) {
    Context().SetVolumeCurve(track_id, pattern_id, index, curve);
}
int64_t addAISingerFragment(int track_id, int64_t pattern_id, std::shared_ptr<Fragment> fragment) {
    // Only the chosen branch is evaluated, so on a closed engine the fragment is not moved and
    // this function's reference to it is dropped on return.
    return Closed() ? -1 : Context().addAISingerFragment(track_id, pattern_id, std::move(fragment));
}
bool removeAISingerFragment(int track_id, int64_t pattern_id, int64_t fragment_id) {
    // The closed check must stay on the left: && then skips the context call and the result is
    // false.
    return !Closed() && Context().removeAISingerFragment(track_id, pattern_id, fragment_id);
}

bool ExportAudioSeparately(std::vector<int>&& track_ids, std::vector<std::string>&& paths,
                           std::map<std::string, std::string> tags, int channels, int sample_rate, int bits,
                           double start, double duration) {
    // An rvalue reference moves nothing by itself; these two lines take the contents over. The
    // caller's vectors are therefore empty on return, whatever the export answers.
    const std::vector<int> ids = std::move(track_ids);
    const std::vector<std::string> files = std::move(paths);
    track_ids.clear();
    paths.clear();
    return Context().exportTracksSeparately(ids, files, tags, channels, sample_rate, bits, start, duration);
}

void cancelExport() { Context().cancelExport(); }

std::vector<std::string> UnwrittenExportFiles() {
    // An empty list is also the answer of a closed engine, so it does not prove that every file
    // was written.
    return Closed() ? std::vector<std::string>() : Context().unwrittenExportFiles();
}

// Returns seconds, or 0.0 when the file does not open, its streams cannot be read, it has no audio
// or its length is unknown. In the first three cases sample_rate is not written, so the caller
// should set it beforehand.
double GetAudioFileDuration(const std::string& path, int* sample_rate) {
    AVFormatContext* format = nullptr;
    // FFmpeg allocates the context into the null pointer and leaves nothing to close when opening
    // fails, so the early return leaks nothing.
    if (media::FFmpeg().avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        return 0.0;
    }
    double seconds = 0.0;
    // Some formats carry no stream parameters in their header, so FFmpeg reads some packets to
    // find them before a stream is chosen.
    if (media::FFmpeg().avformat_find_stream_info(format, nullptr) >= 0) {
        // The two -1 ask for no particular stream and no related one; a negative result means no
        // usable audio stream and must not be used as an index.
        const int stream = media::FFmpeg().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (stream >= 0) {
            // The rate is stored before the length is looked at, so it can be valid although 0.0
            // is returned.
            if (sample_rate != nullptr) {
                *sample_rate = format->streams[stream]->codecpar->sample_rate;
            }
            // The length is that of the whole container, not of the audio stream: 10 s of video
            // with 8 s of sound can give 10. The unset marker is a huge negative number and must
            // not reach the division.
            if (format->duration != AV_NOPTS_VALUE) {
                // FFmpeg counts this field in microseconds, so 2500000 gives 2.5.
                seconds = static_cast<double>(format->duration) / 1000000.0;
            }
        }
    }
    // Reached on each path after a successful open, which is why the failures above fall through
    // instead of returning.
    media::FFmpeg().avformat_close_input(&format);
    return seconds;
}

bool PrependAudioToFiles(const std::string& clip_path, const std::vector<std::string>& paths,
                         const std::function<bool(const std::string&)>& finish) {
    // The finish callback is handed on as it is, and neither the context nor the closed flag is
    // touched.
    return media::PrependAudioBatch(clip_path, paths, finish);
}

}  // namespace audio
