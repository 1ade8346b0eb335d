/*
 * Runs the transport: play state, playhead, loop, the count-in before recording, metronome, export
 * and the rendering requests that go with them. Position and level reports from the engine are
 * only stored on the audio thread, and a GUI timer picks them up and passes them on as signals. A
 * move of the playhead goes the other way, to the renderer and then to the engine. Requests that
 * close the editing gate clear params_ready_, and a finished or failed rendering response sets it
 * again.
 */
#include "view/edit/audio/audio_control.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <utility>

#include "audio/context/audio_context.h"
#include "audio/engine_entry.h"
#include "audio/engine_hooks.h"
#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "models/rendering/rendering_request_sender.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/works/user_work_center.h"
#include "platform/heap_memory.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_bridge.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"

namespace quorvel {

namespace {

// Levels are still reported for this long after playback stops, so sound that rings on reaches the
// meters.
constexpr int kRmsOffDelayMs = 4000;
constexpr int kCountInTickMs = 350;

}  // namespace

AudioControl::AudioControl(QObject* parent) : QObject(parent) {
    count_in_timer_ = new QTimer(this);
    count_in_timer_->setInterval(kCountInTickMs);
    connect(count_in_timer_, &QTimer::timeout, this, [this] { emit MidiRecordStatus(kCountInTick); });
    // Listens to its own signal, so the count-in ticks end as soon as recording starts, whichever
    // method announces it.
    connect(this, &AudioControl::MidiRecordStatus, this, [this](MidiRecordType type) {
        if (type == kRecordingStarted && count_in_timer_->isActive()) {
            count_in_timer_->stop();
        }
    });
    InstallHooks();
    connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnRepRenderingByWorkRendering, this,
            [this](const WorkRenderingResponseEvent& event) { HandleRenderingResponse(event); });
    engine_poll_timer_ = new QTimer(this);
    engine_poll_timer_->setInterval(kEnginePollMs);
    connect(engine_poll_timer_, &QTimer::timeout, this, [this] { PollEngineReports(); });
    engine_poll_timer_->start();
    rms_off_timer_ = new QTimer(this);
    rms_off_timer_->setSingleShot(true);
    rms_off_timer_->setInterval(kRmsOffDelayMs);
    // Only lowers the flag that the level callback tests. SetPlayState cancels this timer when
    // playback resumes in time.
    connect(rms_off_timer_, &QTimer::timeout, this, [this] { rms_enabled_.store(false); });
}

AudioControl::~AudioControl() = default;

void AudioControl::InstallHooks() {
    // Both fire once per block on the audio thread, which must not allocate: they
    // only store, and the engine poll hands the newest values to the GUI thread.
    audio::PlayPositionCallback = [this](double seconds) {
        engine_position_.store(seconds);
        // Counted after the position is stored, so a poll that sees the new count reads this
        // position or a newer one, not the one before.
        position_reports_.fetch_add(1);
    };
    audio::SetRmsCallback([this](int id, float left, float right) {
        if (rms_enabled_.load()) {
            levels_.Post(id, left, right);
        }
    });
    audio::ExportProgressCallback = [this](double progress) { emit ExportAudioProgress(progress); };
    audio::SetExportEndCallback([this] {
        // The export's blocks rendered ahead are freed by now; their pages go
        // back on a worker, not on the window's thread.
        QThreadPool::globalInstance()->start([] { HeapMemory::ReturnFreed(); });
        emit ExportAudioEnd();
    });
    audio::SetMidiNoteCallback([this](int note, bool on) { emit MidiInput(note, on); });
    // Handled on the GUI thread, as the plugin events below are, because the handlers work on
    // members that have no lock.
    audio::SetAudioDeviceFailureCallback([this] { RunOnGuiThread([this] { HandleDeviceFailure(); }); });
    audio::SetAudioDeviceListChangedCallback([this] { emit AudioDeviceChanged(); });
    audio::DecodedAudioInMemoryCallback = [this] { RunOnGuiThread([this] { HandleDecodedAudioInMemory(); }); };
    audio::SetMidiMachineControlCallback([this](int command) { emit MidiControl(command); });
    audio::PluginConnectionCallback = [this](bool connected) {
        RunOnGuiThread([this, connected] { HandlePluginConnection(connected); });
    };
    audio::PluginPlayCallback = [this] { RunOnGuiThread([this] { HandlePluginPlay(); }); };
    audio::PluginStopCallback = [this] { RunOnGuiThread([this] { HandlePluginStop(); }); };
    audio::PluginSeekCallback = [this](double seconds) {
        RunOnGuiThread([this, seconds] { HandlePluginSeek(seconds); });
    };
}

void AudioControl::PollEngineReports() {
    const std::uint64_t reports = position_reports_.load();
    // A report counts only if it is new since the last poll and newer than the last seek. After a
    // seek at count 120, the playhead waits for report 121. Several blocks between two polls
    // become one update with the newest position.
    if (reports != reports_handled_ && reports > reports_before_seek_) {
        reports_handled_ = reports;
        HandlePlayPosition(engine_position_.load());
    }
    levels_.Drain([this](int id, float left, float right) { emit RmsChanged(id, left, right); });
}

void AudioControl::Release() {
    QV_DEBUG(LOG_CAT_CREATE) << "release audio control";
    audio::PlayPositionCallback = nullptr;
    audio::SetRmsCallback({});
    audio::SetExportEndCallback({});
    audio::ExportProgressCallback = nullptr;
    audio::SetAudioDeviceListChangedCallback({});
    audio::SetAudioDeviceFailureCallback({});
    audio::DecodedAudioInMemoryCallback = nullptr;
    audio::SetMidiNoteCallback({});
    audio::SetMidiMachineControlCallback({});
}

// On the GUI thread the action has run by the time this returns. From another thread it is only
// queued, so callers must not count on its effect yet, and it must own what it captures.
void AudioControl::RunOnGuiThread(std::function<void()> action) {
    if (QThread::currentThread() == thread()) {
        action();
    } else {
        QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
    }
}

std::shared_ptr<Work> AudioControl::Current() { return Singleton<UserWorkCenter>::Instance()->CurrentWork(); }

// Asked before engine calls, since an entry call without a context would create one. A context
// that exists but has been closed counts as not open.
bool AudioControl::EngineOpen() const { return audio::AudioContext::Exists() && !audio::AudioEngineClosed.load(); }

bool AudioControl::AutoBreathSetting() {
    return Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", "preferences_auto_breath", true);
}

// --- Transport ---

void AudioControl::Play() {
    // During a count-in or a recording only the play state changes: no breaths are updated,
    // nothing is rendered and the loop is not looked at.
    if (!count_in_ && !recording_) {
        params_ready_ = false;
        const std::shared_ptr<Work> work = Current();
        if (work != nullptr && AutoBreathSetting()) {
            // Comes before the request, which carries the notes as they are when it is sent.
            work->UpdateAutoBreaths();
        }
        SendRenderingRequest(kSingingRequest);
        SetPlayState(true);
        CheckLoopEnd();
    } else {
        SetPlayState(true);
    }
}

void AudioControl::Pause() {
    // Playback halts where it is. Unlike Stop, this neither moves the playhead nor sets the play
    // state itself.
    if (IsEnginePlaying()) {
        audio::stopBeat();
    }
    StopMidiRecord();
}

void AudioControl::Stop() {
    if (IsEnginePlaying()) {
        audio::stopBeat();
    }
    // Has to come before the move to the start, because SetPlayPosition without force does nothing
    // during a count-in or recording.
    StopMidiRecord();
    const std::shared_ptr<Work> work = Current();
    SetPlayPosition(work != nullptr ? work->TickToTime(0) : 0.0, false);
    SetPlayState(false);
}

void AudioControl::StartBeat() {
    if (EngineOpen() && !audio::isPlaying()) {
        audio::startBeat();
    }
}

bool AudioControl::IsEnginePlaying() const { return EngineOpen() && audio::isPlaying(); }

void AudioControl::SetPlayState(bool playing) {
    // Setting the same state again sends no signal and leaves the timers alone, so Play can be
    // called while already playing.
    if (playing == is_playing_) {
        return;
    }
    is_playing_ = playing;
    if (playing) {
        rms_enabled_.store(true);
        // Without this, stopping and playing again 3 seconds later would cut the levels off after
        // 1 second of the new playback.
        if (rms_off_timer_->isActive()) {
            rms_off_timer_->stop();
        }
    } else if (!rms_off_timer_->isActive()) {
        rms_off_timer_->start();
    }
    emit PlayStateChanged(playing);
}

// --- Playhead and loop ---

void AudioControl::SetPlayPosition(double seconds, bool force) {
    // The editing gate holds the playhead too; force is the way past it.
    if (!force && IsEditingBlocked()) {
        return;
    }
    const std::shared_ptr<Work> work = Current();
    // Kept within the work: in one of 10 seconds, -1 becomes 0 and 12 becomes 10. Without a work
    // only the lower limit applies.
    double pos = std::max(0.0, seconds);
    if (work != nullptr) {
        pos = std::min(pos, work->TickToTime(work->duration()));
    }
    // Both take the target here, but engine reports move play_pos_ alone, so locate_pos_ keeps the
    // place that was last set.
    locate_pos_ = pos;
    play_pos_ = pos;
    emit PosChanged();
    SendRenderingRequest(kSeekRequest, {{QStringLiteral("play_pos"), pos}});
    if (EngineOpen()) {
        audio::seek(pos);
    }
    // Taken after the seek. Reports counted up to now may still hold the old position, and showing
    // one would make the playhead jump back for a moment.
    reports_before_seek_ = position_reports_.load();
    CheckLoopEnd();
}

void AudioControl::LocateToTick(int tick) {
    const std::shared_ptr<Work> work = Current();
    if (work != nullptr) {
        SetPlayPosition(work->TickToTime(tick), false);
    }
}

// Moves the shown playhead only: no engine seek, no rendering request and no loop check.
void AudioControl::UpdatePosition(double seconds) {
    play_pos_ = std::max(0.0, seconds);
    emit PosChanged();
}

int AudioControl::CurrentTick() const {
    const std::shared_ptr<Work> work = Current();
    return work != nullptr ? work->TimeToTick(play_pos_) : 0;
}

void AudioControl::CheckLoopEnd() {
    const std::shared_ptr<Work> work = Current();
    if (work != nullptr && work->is_loop()) {
        // Notes on which side of the loop end playback stands. From beyond the end it runs on
        // instead of being pulled back into the loop.
        before_loop_end_ = play_pos_ < work->TickToTime(work->loop_end());
    }
}

void AudioControl::HandlePlayPosition(double seconds) {
    if (count_in_) {
        // While counting in, play_pos_ is the point where recording begins and does not move. With
        // play_pos_ at 8 s, reports of 6 and 7.5 s change nothing and one of 8 s starts the
        // recording.
        if (seconds >= play_pos_) {
            // StartMetronome clears record_metronome_, so a metronome switched on that way goes on
            // clicking into the recording.
            if (record_metronome_) {
                StopMetronome();
            }
            // Both flags change before the signal, so its receivers already see the recording
            // state.
            count_in_ = false;
            recording_ = true;
            emit MidiRecordStatus(kRecordingStarted);
        }
        return;
    }
    play_pos_ = std::max(0.0, seconds);
    emit PosChanged();
    const std::shared_ptr<Work> work = Current();
    // With a loop from 4 to 8 s, playback begun at 2 s jumps to 4 s on a report of 8.01 s, while
    // playback begun at 9 s goes on. A recording is not looped. If the editing gate refuses the
    // seek, the next report tries again.
    if (!recording_ && work != nullptr && work->is_loop() && before_loop_end_ &&
        work->TickToTime(work->loop_end()) < play_pos_) {
        SetPlayPosition(work->TickToTime(work->loop_start()), false);
    }
}

bool AudioControl::IsPlayPositionRendered() const {
    if (plugin_connected_ && plugin_playing_) {
        return true;
    }
    const std::shared_ptr<Work> work = Current();
    if (work == nullptr) {
        return true;
    }
    for (const std::shared_ptr<Pattern>& pattern : work->GetSingPatterns()) {
        const auto* sing = static_cast<const SingPattern*>(pattern.get());
        const double t0 = work->TickToTime(sing->real_pos());
        for (const FragmentSpan& span : sing->fragment_states()) {
            // Span times count from the pattern's start and include both ends. For a pattern at 10
            // s, a span of 1 to 3 s covers 11 to 13 s, so a playhead at 12 s waits until it is
            // done. A position no span covers counts as rendered.
            if (t0 + span.start_time <= play_pos_ && play_pos_ <= t0 + span.end_time && !span.done) {
                return false;
            }
        }
    }
    return true;
}

void AudioControl::SetLoop(bool loop) {
    const std::shared_ptr<Work> work = Current();
    if (work != nullptr) {
        work->set_is_loop(loop);
    }
    // Taken again after the switch, so turning the loop on while already past its end does not
    // pull the playhead back.
    CheckLoopEnd();
    emit StateChanged();
}

void AudioControl::SetLastPlay(bool last_play) {
    const std::shared_ptr<Work> work = Current();
    if (work != nullptr) {
        work->set_is_last_play(last_play);
    }
    emit StateChanged();
}

// --- Rendering requests and the editing gate ---

void AudioControl::RequestParameters(bool with_auto_breath) {
    const std::shared_ptr<Work> work = Current();
    if (with_auto_breath && AutoBreathSetting() && work != nullptr) {
        work->UpdateAutoBreaths();
    }
    // Cleared before the request goes out. The other way round, an answer handled at once would be
    // overwritten and editing would stay blocked.
    params_ready_ = false;
    SendRenderingRequest(kParametersRequest);
}

void AudioControl::RenderAfterEdit() {
    if (IsPlaying()) {
        // Sends a new singing request with the edited notes. The play state is already set, so no
        // second PlayStateChanged follows.
        Play();
        return;
    }
    // No gate: a run of undo steps must not wait for each step's answer, and the
    // request carries a snapshot of the notes as they are now.
    SendRenderingRequest(kParametersRequest);
}

void AudioControl::RequestRenderingShutdown() {
    SendRenderingRequest(kInterruptRequest, {{QStringLiteral("wr_error_code"), 1}});
}

void AudioControl::RequestExportRendering() {
    SendRenderingRequest(kSingingRequest, {{QStringLiteral("export_audio"), true}});
}

void AudioControl::HandleRenderingResponse(const WorkRenderingResponseEvent& event) {
    // A failure opens the gate as well; otherwise one failed rendering would block editing until a
    // later request succeeded. Other response types leave it as it is.
    if (event.type == kHandlerEndResponse || event.type == kFailedResponse) {
        params_ready_ = true;
    }
}

bool AudioControl::IsEditingBlocked() const {
    // Any one of these blocks editing: an unanswered gated request, a count-in, a recording, or a
    // connected plugin that is playing. A plugin that is connected but stopped does not.
    return !(params_ready_ && !count_in_ && !recording_ && !(plugin_connected_ && plugin_playing_));
}

// --- Metronome and tempo ---

void AudioControl::SyncSongTempos() {
    const std::shared_ptr<Work> work = Current();
    if (work == nullptr || !EngineOpen()) {
        return;
    }
    // Sent as whole lists in seconds, because one tempo change shifts the start of everything
    // after it. 120 bpm from the start and 60 bpm from 4 s on give the pairs (0, 120) and (4, 60).
    audio::TempoList tempos;
    for (int i = 0; i < work->tempo_count(); ++i) {
        const std::shared_ptr<Tempo> tempo = work->GetTempo(i);
        tempos.emplace_back(work->TickToTime(tempo->pos()), static_cast<double>(tempo->bpm()));
    }
    audio::SetSongTempos(std::move(tempos));
    audio::SignatureList signatures;
    for (int i = 0; i < work->beat_count(); ++i) {
        const std::shared_ptr<Beat> beat = work->GetBeat(i);
        audio::MetronomeSignature signature;
        // For 3/4, beatUnit is 4 and beatsPerBar is 3.
        signature.beatUnit = beat->denominator();
        signature.beatsPerBar = beat->numerator();
        signature.start = work->TickToTime(work->BeatStartTick(beat));
        signatures.push_back(signature);
    }
    audio::SetMetronomeSignatures(std::move(signatures));
}

void AudioControl::SyncSongTemposAndNotify() {
    SyncSongTempos();
    emit StateChanged();
}

void AudioControl::StartMetronome() {
    record_metronome_ = false;
    // The engine gets the current tempos and signatures before the first click, so the clicks fall
    // on the work's beats.
    SyncSongTempos();
    if (EngineOpen()) {
        audio::startMetronome();
    }
    metronome_on_ = true;
}

void AudioControl::StopMetronome() {
    record_metronome_ = false;
    if (EngineOpen()) {
        audio::stopMetronome();
    }
    metronome_on_ = false;
}

// --- Export ---

bool AudioControl::ExportAudio(std::vector<int>&& track_ids, std::vector<std::string>&& paths,
                               const std::map<std::string, std::string>& tags, int channels, int sample_rate,
                               int bits, double start, double duration) {
    if (!EngineOpen()) {
        // The lists are emptied on refusal too, so callers must not expect to find them intact
        // after either result.
        track_ids.clear();
        paths.clear();
        return false;
    }
    return audio::ExportAudioSeparately(std::move(track_ids), std::move(paths), tags, channels, sample_rate, bits,
                                        start, duration);
}

void AudioControl::CancelExport() {
    if (EngineOpen()) {
        audio::cancelExport();
    }
}

std::vector<std::string> AudioControl::UnwrittenExportFiles() const {
    // An empty list can also mean that no engine is open.
    return EngineOpen() ? audio::UnwrittenExportFiles() : std::vector<std::string>();
}

bool AudioControl::ExportRangeFits(double start, double duration) {
    // The start may be 0 but the duration may not. A NaN fails these comparisons and is refused as
    // well.
    return start >= 0.0 && start <= audio::kLongestExportSeconds && duration > 0.0 &&
           duration <= audio::kLongestExportSeconds;
}

int AudioControl::ExportMasterNodeId() const {
    // Returns 0 when no engine is open, since asking for the node would create one.
    return EngineOpen() ? Singleton<AudioBridge>::Instance()->MasterNodeId() : 0;
}

bool AudioControl::PrependClipToFiles(const std::string& clip_path, const std::vector<std::string>& paths,
                                      const std::function<bool(const std::string&)>& finish) {
    return audio::PrependAudioToFiles(clip_path, paths, finish);
}

}  // namespace quorvel
