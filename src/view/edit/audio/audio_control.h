#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "models/rendering/work_rendering_response_event.h"
#include "util/singleton.h"
#include "view/edit/audio/level_meter_board.h"

namespace quorvel {

class Track;
class Work;

// The playback controller: transport, playhead, loop, MIDI recording, preview
// notes, metronome, output device, the DAW plug-in and export. It drives the
// engine's transport, answers the engine's hooks and asks the rendering pipeline
// for singing and parameters. Lives on the GUI thread (Singleton<AudioControl>).
//
// Hooks fire on engine threads. The two that fire on every audio block (position
// and levels) only store their values, which a GUI-thread timer hands on: the
// audio thread must not allocate. Those that report now and then (export
// progress, MIDI notes and commands) emit from there and their receivers get
// them queued; the device-failure and plug-in hooks change the model, the bus or
// the transport, so they are handed to the GUI thread first.
class AudioControl : public QObject {
    Q_OBJECT
public:
    enum MidiRecordType {
        kKeyboardPianoToggled = 0,
        kCountInStarted = 1,
        kCountInTick = 2,
        kRecordingStarted = 3,
        kRecordingStopped = 4,
    };
    Q_ENUM(MidiRecordType)

    // How often the GUI thread takes the engine's newest position and levels.
    static constexpr int kEnginePollMs = 10;

    explicit AudioControl(QObject* parent = nullptr);
    ~AudioControl() override;

    // --- Transport ---
    void Play();
    void Pause();
    void Stop();
    void StartBeat();
    bool IsEnginePlaying() const;
    void SetPlayState(bool playing);
    bool IsPlaying() const { return is_playing_; }

    // --- Playhead and loop ---
    void SetPlayPosition(double seconds, bool force);
    void LocateToTick(int tick);
    void UpdatePosition(double seconds);
    double play_pos() const { return play_pos_; }
    double locate_pos() const { return locate_pos_; }
    void set_locate_pos(double seconds) { locate_pos_ = seconds; }
    int CurrentTick() const;
    void CheckLoopEnd();
    bool IsPlayPositionRendered() const;
    void SetLoop(bool loop);
    void SetLastPlay(bool last_play);

    // --- Rendering requests and the editing gate ---
    void RequestParameters(bool with_auto_breath);
    // After an undo or redo: playback renders the changed notes again, otherwise
    // the predictions are fetched again without holding the next edit.
    void RenderAfterEdit();
    void RequestRenderingShutdown();
    void RequestExportRendering();
    void set_params_ready(bool ready) { params_ready_ = ready; }
    bool params_ready() const { return params_ready_; }
    bool IsEditingBlocked() const;

    // --- Metronome and tempo ---
    void SyncSongTempos();
    void SyncSongTemposAndNotify();
    // The switch is the person's: it takes the metronome over from a count-in
    // that turned it on, so the start of the recording leaves it as switched.
    void StartMetronome();
    void StopMetronome();
    bool IsMetronomeOn() const { return metronome_on_; }

    // --- Meters ---
    void set_rms_enabled(bool enabled) { rms_enabled_.store(enabled); }
    bool rms_enabled() const { return rms_enabled_.load(); }

    // --- MIDI recording and preview ---
    void StartMidiRecord();
    void StopMidiRecord();
    bool ChooseRecordTrack();
    void SetRecordTrack(const std::shared_ptr<Track>& track) { record_track_ = track; }
    const std::shared_ptr<Track>& record_track() const { return record_track_; }
    void SetPianoRecordProbe(std::function<bool()> probe) { piano_record_probe_ = std::move(probe); }
    void SetTrackRecordProbe(std::function<bool()> probe) { track_record_probe_ = std::move(probe); }
    bool IsRecordingActive() const { return count_in_ || recording_; }
    bool count_in() const { return count_in_; }
    bool recording() const { return recording_; }
    void set_count_in(bool count_in) { count_in_ = count_in; }
    void set_recording(bool recording) { recording_ = recording; }
    bool IsMidiIdle() const { return !count_in_ && !recording_ && !keyboard_piano_shown_; }
    void SetKeyboardPianoShown(bool shown);
    bool IsKeyboardPianoShown() const { return keyboard_piano_shown_; }
    void MidiPreviewNoteOn(int track_id, int key);
    void MidiPreviewNoteOff(int track_id, int key);
    void StopAllNotes();

    // --- Devices and the plug-in ---
    void SwitchAudioDevice(const QString& name);
    // The engine's device lists and choices; empty (or nothing done) while it is closed.
    QStringList OutputDeviceNames() const;
    QString CurrentOutputDeviceName() const;
    QStringList MidiInputNames() const;
    void SelectMidiInput(int index);
    bool plugin_connected() const { return plugin_connected_; }
    bool plugin_playing() const { return plugin_playing_; }
    bool IsPreferencesDialogOpen() const { return prefs_dialog_open_; }

    // --- Export ---
    // Takes over both vectors; true when the engine started the export.
    bool ExportAudio(std::vector<int>&& track_ids, std::vector<std::string>&& paths,
                     const std::map<std::string, std::string>& tags, int channels, int sample_rate, int bits,
                     double start, double duration);
    // Ends a running export at once; its end is not reported. Nothing while the
    // engine is closed.
    void CancelExport();
    // The files of the last export the engine could not finish and put in place
    // (a full disk); what was at those paths before is untouched.
    std::vector<std::string> UnwrittenExportFiles() const;
    // Whether the engine takes an export of this range (seconds of song time).
    static bool ExportRangeFits(double start, double duration);
    // The id a merged export is asked for: the master node, 0 while the engine is closed.
    int ExportMasterNodeId() const;
    // Puts the clip in front of each file in place (UTF-8 paths); true when every
    // file succeeded. finish runs on each complete result, under its temporary
    // name, before it replaces the file; false leaves that file as it was. Safe on
    // any thread: it touches no engine state.
    static bool PrependClipToFiles(const std::string& clip_path, const std::vector<std::string>& paths,
                                   const std::function<bool(const std::string&)>& finish = {});

    // Clears the engine hooks except the plug-in ones.
    void Release();

signals:
    void PosChanged();
    void StateChanged();
    void PlayStateChanged(bool is_play);
    void RmsChanged(int id, float left, float right);
    void ForcePause();
    void ForcePlay();
    void VSTStatusChanged(bool is_play);
    void ImportAudio();
    void ImportMidi();
    void ExportAudio();
    void ExportMidi();
    void ExportAudioProgress(double pro);
    void ExportAudioEnd();
    void MidiInput(int midi, bool is_on);
    void MidiControl(int message);
    void AudioDeviceChanged();
    void SetRenderStatus(bool is_render_ing);
    void MidiRecordStatus(quorvel::AudioControl::MidiRecordType type);
    // Decoded audio is held in memory, the temporary folder being unwritable;
    // once a run, at the first such file.
    void DecodedAudioInMemory();

private:
    void InstallHooks();
    // Runs `action` on this object's thread: at once when already there, else queued.
    void RunOnGuiThread(std::function<void()> action);
    void HandlePlayPosition(double seconds);
    // The engine poll: the newest unhandled position, then the meters' levels.
    void PollEngineReports();
    void HandleRenderingResponse(const quorvel::WorkRenderingResponseEvent& event);
    void HandleDeviceFailure();
    void HandleDecodedAudioInMemory();
    void HandlePluginConnection(bool connected);
    void HandlePluginPlay();
    void HandlePluginStop();
    void HandlePluginSeek(double seconds);
    void BeginCountIn();
    bool EngineOpen() const;
    static std::shared_ptr<Work> Current();
    static bool AutoBreathSetting();

    bool params_ready_ = true;
    bool is_playing_ = false;
    double locate_pos_ = 0.0;
    double play_pos_ = 0.0;
    std::atomic<bool> rms_enabled_{false};
    QTimer* rms_off_timer_ = nullptr;
    bool before_loop_end_ = false;
    bool metronome_on_ = false;
    bool plugin_connected_ = false;
    bool plugin_playing_ = false;
    bool count_in_ = false;
    bool recording_ = false;
    QTimer* count_in_timer_ = nullptr;
    std::function<bool()> piano_record_probe_;
    std::function<bool()> track_record_probe_;
    std::shared_ptr<Track> record_track_;
    bool prefs_dialog_open_ = false;
    bool decoded_audio_in_memory_told_ = false;
    bool keyboard_piano_shown_ = false;
    bool record_metronome_ = false;

    // The newest engine position, counted per report; the engine poll takes the
    // newest one it has not handled yet.
    std::atomic<double> engine_position_{0.0};
    std::atomic<std::uint64_t> position_reports_{0};
    std::uint64_t reports_handled_ = 0;
    // Reports counted up to a seek describe the position before it; the GUI side
    // drops them, or a stop or seek would be undone by the last block's report.
    std::uint64_t reports_before_seek_ = 0;
    LevelMeterBoard levels_;
    QTimer* engine_poll_timer_ = nullptr;
};

// The process's transport, for the views that start, stop and locate playback.
inline AudioControl* Transport() { return Singleton<AudioControl>::Instance(); }

}  // namespace quorvel
