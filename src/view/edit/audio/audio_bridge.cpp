/*
 * Keeps the audio engine's tracks and patterns in step with the current work. Loading takes two
 * steps: missing tempo, beat and tone data is filled in and a release request sent, then the
 * answer empties the engine and adds each track with its patterns. Adding stores engine ids on the
 * track or pattern, and later volume, mute, range and removal calls address the engine by those
 * ids, so adding has to come first. Positions live in ticks and become seconds just before they go
 * to the engine. Slow engine calls run as pool tasks, which must end before the context is
 * destroyed.
 */
#include "view/edit/audio/audio_bridge.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <glog/logging.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/audio/cached_audio.h"
#include "audio/context/audio_context.h"
#include "audio/engine_entry.h"
#include "audio/engine_hooks.h"
#include "models/log/log_line.h"
#include "models/provider/model_provider.h"
#include "models/rendering/rendering_request_sender.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/rendering/work_rendering_response_event.h"
#include "models/service/undo_module_service.h"
#include "platform/heap_memory.h"
#include "models/works/user_work_center.h"
#include "resources/piano/piano_resources.h"
#include "util/singleton.h"
#include "view/edit/audio/audio_control.h"
#include "view/edit/audio/engine_message_pump.h"
#include "view/edit/audio/engine_waveform.h"
#include "view/edit/audio/volume_curve_update.h"
#include "models/works/current_work.h"
#include "works/bean/audio_pattern.h"
#include "works/bean/curve_container.h"
#include "works/bean/pattern_track.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

namespace {

// These keys both name the resource files and index the samples in the engine. Both ends are
// included, so 95 - 24 + 1 = 72 samples are loaded.
constexpr int kFirstPianoKey = 24;
constexpr int kLastPianoKey = 95;
// Track kinds as audio::addTrack takes them. They are the engine's numbering, so a Track::type()
// value must be translated, not passed on.
constexpr int kEngineSingerTrack = 0;
constexpr int kEngineAudioTrack = 1;

}  // namespace

AudioBridge::AudioBridge() : pump_(new EngineMessagePump(this)) { InitAudioCallback(); }

AudioBridge::~AudioBridge() = default;

// Amplitude scale, where 20 dB is a factor of ten: 0 dB gives 1.0, -20 dB gives 0.1 and -6 dB
// about 0.5.
float AudioBridge::DecibelsToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

// The lambda captures nothing, so the engine holds no pointer to the bridge through this callback.
// ReleaseAudioBridge replaces it with an empty one.
void AudioBridge::InitAudioCallback() { audio::SetSampleRateResetCallback([] { MarkSingPatternsChanged(); }); }

void AudioBridge::ReleaseAudioBridge() {
    QV_DEBUG(LOG_CAT_CREATE) << "release audio bridge";
    audio::SetSampleRateResetCallback({});
}

bool AudioBridge::CreateAudioSdk() {
    // A context an entry call made on its own has never started: it is started
    // here like a new one, and a context that cannot start is not kept.
    if (audio::AudioContext::Exists() && audio::AudioContext::GetInstance()->isStarted()) {
        // A running engine is left as it is. Going on would start the pump and load the piano
        // samples a second time.
        return true;
    }
    audio::AudioContext* context = audio::AudioContext::GetInstance();
    // The test stops at the first failure, so start() is not called on a context whose create()
    // failed. Both failures leave through destroy().
    if (!context->create() || !context->start()) {
        context->destroy();
        return false;
    }
    if (Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", "preferences peak limiter", false)) {
        context->EnablePeakLimiter();
    }
    pump_->Start();
    // Reading 72 files would hold up the GUI thread. A true result therefore means the engine
    // runs, not that the piano samples are all loaded yet.
    RunEngineTask([this] { LoadPianoSamples(); });
    return true;
}

// Finished futures are dropped whenever a task is added, so the list does not grow with every
// waveform loaded. The list has no lock, so tasks are added from the GUI thread only.
void AudioBridge::RunEngineTask(std::function<void()> task) {
    engine_tasks_.removeIf([](const QFuture<void>& running) { return running.isFinished(); });
    engine_tasks_.append(QtConcurrent::run(std::move(task)));
}

// Blocks the calling thread until the tasks end, so a task must not itself wait for the GUI
// thread. The waveform task keeps to this by posting its result without waiting.
void AudioBridge::WaitForEngineTasks() {
    for (QFuture<void>& task : engine_tasks_) {
        task.waitForFinished();
    }
    engine_tasks_.clear();
}

void AudioBridge::DestroyAudioSdk() {
    // An entry function called after the engine is gone would build a new one on
    // the calling pool thread, so the running tasks end first.
    engine_going_down_.store(true);
    // With the flag set, the piano loop stops before its next sample and a waveform task that has
    // not begun its work returns at once, which keeps this wait short.
    WaitForEngineTasks();
    // Lowered only when no task is left, so that tasks of a later CreateAudioSdk do their work
    // again.
    engine_going_down_.store(false);
    pump_->Stop();
    // Asked first because GetInstance() would otherwise build a context only to destroy it.
    if (audio::AudioContext::Exists()) {
        audio::AudioContext* context = audio::AudioContext::GetInstance();
        context->stop();
        context->destroy();
    }
}

// Runs on a pool thread. The resources must be registered before the loop, since the samples are
// read from resource paths.
void AudioBridge::LoadPianoSamples() {
    InitPianoResources();
    for (int key = kFirstPianoKey; key <= kLastPianoKey; ++key) {
        QFile file(QStringLiteral(":piano/%1.mp3").arg(key));
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly)) {
            bytes = file.readAll();
            file.close();
        }
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        // Tested for each key, after the read and right before the engine call, so a shutdown does
        // not have to wait for the remaining keys.
        if (engine_going_down_.load()) {
            return;
        }
        // A resource that could not be opened arrives here as an empty vector under its key, and
        // the loop goes on with the next one.
        audio::LoadPianoSample(std::vector<std::uint8_t>(data, data + bytes.size()), key);
    }
}

// Only raises the flags; it sends no rendering request and does not touch the engine.
void AudioBridge::MarkSingPatternsChanged() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr) {
        return;
    }
    for (const std::shared_ptr<Pattern>& pattern : work->GetSingPatterns()) {
        pattern->is_dirty.store(true);
    }
}

void AudioBridge::PreviewPianoKey(int key) { audio::PreviewPianoKey(key); }

// The path goes over as UTF-8, as in AddAudioPattern, so file names beyond ASCII are kept.
double AudioBridge::GetAudioFileDuration(const QString& path) const {
    return audio::GetAudioFileDuration(path.toUtf8().toStdString());
}

int AudioBridge::MasterNodeId() const { return audio::getMasterNodeId(); }

// --- Loading a work ---

void AudioBridge::InitWorks() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr) {
        return;
    }
    // Each empty list gets one entry at position 0: 120 bpm, 4/4 and the tone "-". Lists with
    // entries stay as they are. This comes before the release request, so a tempo is in place when
    // StartInitWorks converts ticks to seconds.
    if (work->tempo_count() == 0) {
        work->AddTempo(0, 120.0f);
    }
    if (work->beat_count() == 0) {
        work->AddBeat(0, 4, 4);
    }
    if (work->tone_count() == 0) {
        work->AddTone(0, QStringLiteral("-"));
    }
    // A reversed loop is turned round, not dropped: start 1920 and end 480 become 480 to 1920.
    // Equal ends are left alone.
    if (work->loop_end() < work->loop_start()) {
        const int start = work->loop_start();
        work->set_loop_start(work->loop_end());
        work->set_loop_end(start);
    }
    // One load per release answer, however often the work is shown meanwhile.
    disconnect(init_works_connection_);
    init_works_connection_ = connect(Singleton<ModelProvider>::Instance(),
                                     &ModelProvider::SnRepRenderingByWorkRendering, this,
                                     &AudioBridge::StartInitWorks);
    // Sent after connecting, so even an answer that comes at once is caught. The engine still
    // holds the old tracks until that answer arrives.
    SendRenderingRequest(kReleaseRequest);
}

// Other response types return with the connection still in place, so the load keeps waiting for
// the released one.
void AudioBridge::StartInitWorks(WorkRenderingResponseEvent event) {
    if (event.type != kReleasedResponse) {
        return;
    }
    // Cut before the load starts, so a second released response cannot load the work twice.
    disconnect(init_works_connection_);
    init_works_connection_ = {};
    QV_DEBUG(LOG_CAT_CREATE) << "bridge start init works";
    // Undo steps act on the engine through this bridge, so they are cleared before the tracks they
    // refer to are removed.
    emit Singleton<UndoModuleService>::Instance()->ClearUndoStack();
    audio::removeAllTracks();
    // The last work's memory is free inside the heap by now, the pipeline's
    // and the engine's included; without this the program would keep the
    // largest work's size for good.
    HeapMemory::ReturnFreed();
    // Fetched anew, because the current work may have changed since InitWorks sent its request.
    // Without a work the engine stays empty.
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr) {
        return;
    }
    work->set_is_last_play(
        Singleton<ModelProvider>::Instance()->GetBoolSetting("preferences", "preferences_last_play", false));
    for (const std::shared_ptr<Track>& track : work->tracks()) {
        // False, because the solo and mute pass covers the whole work. With 30 tracks, one pass
        // below makes 30 engine calls, where a pass per track would make 900.
        AddTrack(track, false);
    }
    work->UpdateAllRapPitches();
    ModifyMasterVolume();
    ModifySoloOrMute();
    AudioControl* control = Singleton<AudioControl>::Instance();
    control->SetPlayPosition(work->TickToTime(0), false);
    // Runs once from the event loop after the load has returned. With control as the context
    // object, the call is dropped if control is destroyed first.
    QTimer::singleShot(100, control, [control] { control->RequestParameters(true); });
    QV_DEBUG(LOG_CAT_CREATE) << "bridge finish init works";
}

// --- Tracks ---

bool AudioBridge::EngineStarted(const char* what) {
    // Exists() comes first because GetInstance() would create a context merely by being asked.
    if (audio::AudioContext::Exists() && audio::AudioContext::GetInstance()->isStarted()) {
        return true;
    }
    QV_WARNING(LOG_CAT_CREATE) << "bridge " << what << " refused: the audio engine has not started";
    return false;
}

// Remembers whether a batch was really opened, so the destructor ends only what this object began.
AudioBridge::TrackBatch::TrackBatch() : open_(audio::AudioContext::Exists()) {
    if (open_) {
        audio::beginTrackBatch();
    }
}

AudioBridge::TrackBatch::~TrackBatch() {
    // The engine may have been destroyed during the batch. Calling the entry function then would
    // build a new one.
    if (open_ && audio::AudioContext::Exists()) {
        audio::endTrackBatch();
    }
}

void AudioBridge::AddTrack(const std::shared_ptr<Track>& track, bool apply_solo_mute) {
    if (track == nullptr || !EngineStarted("add track")) {
        return;
    }
    // Whatever is not a singing track goes in as an audio track.
    const int kind = track->type() == Track::kSing ? kEngineSingerTrack : kEngineAudioTrack;
    // Stored before anything else, since the settings and patterns added below look up this id. A
    // track added again gets a new id in place of its old one.
    track->set_audio_track_id(audio::addTrack(kind));
    ApplyTrackSettings(track);
    if (auto* pattern_track = dynamic_cast<PatternTrack*>(track.get())) {
        // A copy: adding may not change the list, but the loop must not depend on it.
        const QList<std::shared_ptr<Pattern>> patterns = pattern_track->patterns();
        for (const std::shared_ptr<Pattern>& pattern : patterns) {
            AddPattern(pattern);
        }
    }
    if (apply_solo_mute) {
        // One track can change the others: adding a soloed track mutes those without solo, so the
        // whole work is gone through again.
        ModifySoloOrMute();
    }
}

// The mute pass reads the work's track list as it is now. While the removed track is still listed
// there, its solo keeps counting.
void AudioBridge::RemoveTrack(const std::shared_ptr<Track>& track) {
    if (track == nullptr) {
        return;
    }
    audio::removeTrack(track->audio_track_id());
    ModifySoloOrMute();
}

// Sends the track's stored settings to the engine. The two reverb calls return at once for
// anything but a singing track, so callers need not check the type.
void AudioBridge::ApplyTrackSettings(const std::shared_ptr<Track>& track) {
    ModifyTrackVolume(track);
    ModifyTrackReverb(track);
    ModifyTrackReverbSwitch(track);
}

void AudioBridge::ModifyTrackVolume(const std::shared_ptr<Track>& track) {
    if (track == nullptr) {
        return;
    }
    const int id = track->audio_track_id();
    const float gain = DecibelsToGain(track->volume());
    if (track->type() == Track::kSing) {
        // A singing track has two gains: the user's from the track and a source gain from the
        // singer's metadata. If the singer or its metadata is not found, the source gain in the
        // engine is left untouched.
        audio::setAISingerUserVolume(id, gain);
        const auto* sing_track = static_cast<const SingTrack*>(track.get());
        const std::shared_ptr<AISinger> singer =
            Singleton<SingerRegistry>::Instance()->FindSinger(sing_track->ai_singer_id());
        if (singer != nullptr && singer->metadata() != nullptr) {
            audio::setAISingerSourceVolume(id, DecibelsToGain(singer->metadata()->volume()));
        }
        audio::setAISingerPanorama(id, track->pan());
    } else {
        audio::setRawAudioUserVolume(id, gain);
        audio::setRawAudioPanorama(id, track->pan());
    }
}

void AudioBridge::ModifyTrackReverb(const std::shared_ptr<Track>& track) {
    if (track == nullptr || track->type() != Track::kSing) {
        return;
    }
    const auto* sing_track = static_cast<const SingTrack*>(track.get());
    SetTrackReverb(track->audio_track_id(), sing_track->reverb_type(), sing_track->reverb_db());
}

void AudioBridge::ModifyTrackReverbSwitch(const std::shared_ptr<Track>& track) {
    if (track == nullptr || track->type() != Track::kSing) {
        return;
    }
    const auto* sing_track = static_cast<const SingTrack*>(track.get());
    audio::SetPresetReverbSwitch(track->audio_track_id(), sing_track->is_reverb_open());
}

// Takes plain values instead of a track and writes nothing to the model, so a setting can be
// applied in the engine without being stored.
void AudioBridge::SetTrackReverb(int engine_track_id, int preset, float level_db) {
    audio::SetPresetReverb(engine_track_id, preset, level_db);
}

void AudioBridge::ModifySoloOrMute() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr) {
        return;
    }
    // Found in a pass of its own, because a solo on the last track already decides the mute of the
    // first.
    bool any_solo = false;
    for (const std::shared_ptr<Track>& track : work->tracks()) {
        any_solo = any_solo || track->solo();
    }
    for (const std::shared_ptr<Track>& track : work->tracks()) {
        // With a solo anywhere, only soloed tracks sound, and a track's own mute still wins. If A
        // is soloed, B is plain and C is both soloed and muted, A is heard while B and C are
        // silent.
        const bool muted = any_solo ? (track->solo() ? track->mute() : true) : track->mute();
        audio::setTrackMute(track->audio_track_id(), muted);
    }
    QV_DEBUG(LOG_CAT_CREATE) << "bridge apply solo or mute";
}

void AudioBridge::ModifyMasterVolume() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr) {
        return;
    }
    audio::setMasterVolume(DecibelsToGain(work->master().volume()));
    QV_DEBUG(LOG_CAT_CREATE) << "bridge set master volume: " << work->master().volume();
}

// --- Patterns ---

AudioBridge::PatternTimes AudioBridge::TimesOf(const Work& work, const Pattern& pattern) {
    // Play positions count from real_pos, not from the start of the work. With real_pos 960,
    // real_dur 1920, play_pos 480 and play_dur 960, the ticks converted are 960, 2880, 1440 and
    // 2400. End points are converted instead of lengths, since a tempo change inside the pattern
    // makes a length depend on where it lies.
    PatternTimes times;
    times.real_start = work.TickToTime(pattern.real_pos());
    times.real_end = work.TickToTime(pattern.real_pos() + pattern.real_dur());
    times.play_start = work.TickToTime(pattern.real_pos() + pattern.play_pos());
    times.play_end = work.TickToTime(pattern.real_pos() + pattern.play_pos() + pattern.play_dur());
    return times;
}

// Turns absolute times into a start and lengths. Real 2 to 6 s and played 3 to 5 s are stored as
// start 2, duration 4, offset 1 and play duration 2. RefreshAllPatterns relies on these seconds to
// place the pattern anew.
void AudioBridge::StorePlacement(AudioPattern& pattern, const PatternTimes& times) {
    pattern.set_real_start_time(times.real_start);
    pattern.set_real_duration_time(times.real_end - times.real_start);
    pattern.set_play_offset_time(times.play_start - times.real_start);
    pattern.set_play_duration_time(times.play_end - times.play_start);
}

void AudioBridge::AddPattern(const std::shared_ptr<Pattern>& pattern) {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr || pattern == nullptr || !EngineStarted("add pattern")) {
        return;
    }
    const PatternTimes times = TimesOf(*work, *pattern);
    // The owner must already have been through AddTrack, because its engine id decides where the
    // pattern goes.
    const std::shared_ptr<Track> owner = work->FindTrack(pattern->id.track_id);
    if (owner == nullptr) {
        return;
    }
    if (pattern->type() == Pattern::kSing) {
        AddSingPattern(work, std::static_pointer_cast<SingPattern>(pattern), owner->audio_track_id(), times);
    } else if (pattern->type() == Pattern::kAudio) {
        AddAudioPattern(std::static_pointer_cast<AudioPattern>(pattern), owner->audio_track_id(), times);
    }
}

void AudioBridge::AddSingPattern(const std::shared_ptr<Work>& work, const std::shared_ptr<SingPattern>& pattern,
                                 int engine_track_id, const PatternTimes& times) {
    const std::int64_t key = audio::addAISingerPattern(engine_track_id, times.real_start, times.real_end,
                                                       times.play_start, times.play_end);
    // Stored even when the key is -1, so no old key stays behind. ModifyPattern, RemovePattern and
    // ModifyPatternVolume take -1 to mean that the engine does not hold the pattern.
    pattern->id.audio_track_id = engine_track_id;
    pattern->id.audio_pattern_id = key;
    if (key == -1) {
        return;
    }
    work->ValidateNotes(pattern);
    const std::shared_ptr<AudioFragment> runs = pattern->CurveRunsToFragments(*work, CurveContainer::kVolumeCurve);
    LOG(INFO) << "Volume size " << runs->volumes.size();
    // The two lists run in parallel: volumes[i] holds the gains of one run and start_offsets[i]
    // the place where it begins.
    for (size_t i = 0; i < runs->volumes.size(); ++i) {
        audio::SetVolumeCurve(engine_track_id, key, runs->start_offsets[i], runs->volumes[i]);
    }
    // The add call takes no mute state, so ModifyPattern sends it, together with the range once
    // more.
    ModifyPattern(pattern);
}

// Sends only the changed stretch of the curve, where AddSingPattern sends all of its runs.
void AudioBridge::ModifyPatternVolume(const Work& work, const SingPattern& pattern, int start_index, int count) {
    if (pattern.id.audio_pattern_id < 0) {
        return;
    }
    VolumeCurveUpdate update = VolumeCurveUpdate::ForRange(work, pattern, start_index, count);
    audio::SetVolumeCurve(pattern.id.audio_track_id, pattern.id.audio_pattern_id, update.index,
                          std::move(update.gains));
}

void AudioBridge::AddAudioPattern(const std::shared_ptr<AudioPattern>& pattern, int engine_track_id,
                                  const PatternTimes& times) {
    // Done before the file check, so a pattern whose file is missing still has the seconds that
    // RefreshAllPatterns needs.
    StorePlacement(*pattern, times);
    if (!QFileInfo::exists(pattern->audio_file_path())) {
        pattern->set_is_loaded(false);
        emit RefreshAudioPatternResult(pattern);
        return;
    }
    const std::int64_t key =
        audio::addRawAudioPattern(engine_track_id, times.real_start, times.real_end, times.play_start,
                                  times.play_end, pattern->audio_file_path().toUtf8().toStdString());
    pattern->id.audio_track_id = engine_track_id;
    pattern->id.audio_pattern_id = key;
    if (key == -1) {
        return;
    }
    pattern->set_is_loaded(true);
    emit RefreshAudioPatternResult(pattern);
    // Brings the mute state and pitch over, which the add call does not take.
    ModifyPattern(pattern);
    LoadAudioPatternWaveform(pattern, engine_track_id, key);
}

void AudioBridge::LoadAudioPatternWaveform(const std::shared_ptr<AudioPattern>& pattern, int engine_track_id,
                                           qint64 engine_pattern_id) {
    // A waveform already stored is not read again; the view is only told to refresh.
    if (pattern->waveform_ready()) {
        emit RefreshAudioPatternResult(pattern);
        return;
    }
    // The engine's copy is read on the pool; the pattern, like all of the model, is
    // written on the GUI thread only, so the result is handed back before storing.
    QPointer<AudioBridge> self(this);
    // The ids are captured as values, so the pool thread need not read them from the pattern. The
    // captured shared pointer keeps the pattern alive until its result is stored, even if it is
    // removed from the work meanwhile.
    RunEngineTask([this, self, pattern, engine_track_id, engine_pattern_id] {
        if (engine_going_down_.load()) {
            return;
        }
        LOG(INFO) << "音频的真是长度 " << audio::getRawAudioPatternRealDuration(engine_track_id, engine_pattern_id);
        double duration = 0.0;
        int rate = 0;
        int channels = 0;
        std::shared_ptr<const audio::CachedAudio> decoded =
            audio::getRawAudioPatternWave(engine_track_id, engine_pattern_id, duration, rate, channels);
        std::shared_ptr<const WaveformSource> wave;
        if (decoded != nullptr) {
            wave = std::make_shared<EngineWaveform>(std::move(decoded), channels);
        } else {
            // Without decoded audio the wave stays null and the rate is 0. The pattern is still
            // marked ready below, so adding it again does not repeat the read.
            rate = 0;
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, pattern, wave, rate] {
                if (self.isNull()) {
                    return;
                }
                // All three fields are set before the signal, so its receivers find a complete
                // waveform.
                pattern->SetWaveform(wave);
                pattern->set_waveform_sample_rate(rate);
                pattern->set_waveform_ready(true);
                emit self->RefreshAudioPatternResult(pattern);
            },
            Qt::QueuedConnection);
    });
}

void AudioBridge::ModifyPattern(const std::shared_ptr<Pattern>& pattern) {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr || pattern == nullptr) {
        return;
    }
    const PatternTimes times = TimesOf(*work, *pattern);
    QV_DEBUG(LOG_CAT_CREATE) << "modify: " << pattern->type() << " real pos: " << pattern->real_pos()
                             << " play pos: " << pattern->play_pos() << " real dur: " << pattern->real_dur()
                             << " play dur: " << pattern->play_dur();
    QV_DEBUG(LOG_CAT_CREATE) << "modify : " << pattern->type() << " real start: " << times.real_start
                             << "play start: " << times.play_start << " rel end: " << times.real_end
                             << " play end: " << times.play_end << " real dur: " << times.real_end - times.real_start
                             << " play dur: " << times.play_end - times.play_start;
    const int track_id = pattern->id.audio_track_id;
    const std::int64_t key = pattern->id.audio_pattern_id;
    // Both ids are needed to address a pattern. Without them the engine calls are skipped, but an
    // audio pattern's stored seconds are still updated.
    const bool in_engine = track_id != -1 && key != -1;
    if (pattern->type() == Pattern::kSing) {
        if (in_engine) {
            audio::setAISingerPatternRange(track_id, key, times.real_start, times.real_end, times.play_start,
                                           times.play_end);
            audio::MuteAISingerPattern(track_id, key, pattern->is_mute());
        }
    } else if (pattern->type() == Pattern::kAudio) {
        auto* audio_pattern = static_cast<AudioPattern*>(pattern.get());
        // Outside the engine check on purpose: the stored seconds must follow every move, even
        // while the file is missing.
        StorePlacement(*audio_pattern, times);
        if (in_engine) {
            audio::setRawAudioPatternRange(track_id, key, times.real_start, times.real_end, times.play_start,
                                           times.play_end);
            audio::MuteRawAudioPattern(track_id, key, pattern->is_mute());
            audio::SetRawAudioPatternPitch(track_id, key, audio_pattern->rising_falling_tone());
        }
    }
}

void AudioBridge::RemovePattern(const std::shared_ptr<Pattern>& pattern) {
    if (pattern == nullptr || pattern->id.audio_track_id == -1 || pattern->id.audio_pattern_id == -1) {
        return;
    }
    if (pattern->type() == Pattern::kSing) {
        audio::removeAISingerPattern(pattern->id.audio_track_id, pattern->id.audio_pattern_id);
    } else {
        audio::removeRawAudioPattern(pattern->id.audio_track_id, pattern->id.audio_pattern_id);
    }
}

// Places patterns anew after ticks and seconds have shifted against each other. Singing patterns
// keep their ticks and get new times, while audio patterns keep their seconds and get new ticks.
void AudioBridge::RefreshAllPatterns() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr) {
        return;
    }
    for (const std::shared_ptr<Track>& track : work->tracks()) {
        auto* pattern_track = dynamic_cast<PatternTrack*>(track.get());
        if (pattern_track == nullptr) {
            continue;
        }
        for (const std::shared_ptr<Pattern>& pattern : pattern_track->patterns()) {
            if (pattern->type() == Pattern::kSing) {
                // The same notes now last a different time, so the audio rendered before no longer
                // fits.
                pattern->is_dirty.store(true);
                ModifyPattern(pattern);
            } else if (pattern->type() == Pattern::kAudio) {
                auto* audio_pattern = static_cast<AudioPattern*>(pattern.get());
                const double start = audio_pattern->real_start_time();
                const double offset = audio_pattern->play_offset_time();
                // Suppose the tempo now gives 480 ticks per second, and the pattern has start 2 s,
                // duration 4 s, offset 1 s and play duration 2 s. Then real_pos is 960, real_dur
                // 2880 - 960 = 1920, play_pos 1440 - 960 = 480 and play_dur 2400 - 960 - 480 =
                // 960.
                const int real_pos = work->TimeToTick(start);
                const int real_dur = work->TimeToTick(start + audio_pattern->real_duration_time()) - real_pos;
                const int play_pos = work->TimeToTick(start + offset) - real_pos;
                const int play_dur =
                    work->TimeToTick(start + offset + audio_pattern->play_duration_time()) - real_pos - play_pos;
                pattern->set_real_pos(real_pos);
                pattern->set_real_dur(real_dur);
                pattern->set_play_pos(play_pos);
                pattern->set_play_dur(play_dur);
                // The same seconds can reach further in ticks at a faster tempo, so the new end
                // tick is announced. The engine needs no call here, since its times have not
                // changed.
                emit SnModifyPatternToExpand(real_pos + real_dur);
            }
        }
    }
}

}  // namespace quorvel
