#pragma once

#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "models/rendering/work_rendering_response_event.h"

namespace quorvel {

class AudioPattern;
class Pattern;
class SingPattern;
class Track;
class Work;

// The model-to-engine half of the audio facade: brings the engine up and down,
// loads a work into it and keeps every track and pattern of the current work in
// step with its engine counterpart. Editing commands call it after each change,
// in redo and undo alike. GUI thread only (Singleton<AudioBridge>).
class AudioBridge : public QObject {
    Q_OBJECT
public:
    AudioBridge();
    ~AudioBridge() override;

    // --- Engine ---
    void InitAudioCallback();
    void ReleaseAudioBridge();
    // True when the engine runs on a device: it did already, or it was created and
    // started now. A context that cannot start is destroyed.
    bool CreateAudioSdk();
    void DestroyAudioSdk();
    void PreviewPianoKey(int key);
    // Seconds; 0 for a file that cannot be read.
    double GetAudioFileDuration(const QString& path) const;
    int MasterNodeId() const;

    // --- Loading a work ---
    void InitWorks();

    // --- Tracks ---
    // For its lifetime, tracks added and removed join the engine's graph in one
    // update at its end instead of one update each (a many-track import).
    class TrackBatch {
    public:
        TrackBatch();
        ~TrackBatch();
        TrackBatch(const TrackBatch&) = delete;
        TrackBatch& operator=(const TrackBatch&) = delete;

    private:
        bool open_ = false;
    };
    void AddTrack(const std::shared_ptr<Track>& track, bool apply_solo_mute);
    void RemoveTrack(const std::shared_ptr<Track>& track);
    void ApplyTrackSettings(const std::shared_ptr<Track>& track);
    void ModifyTrackVolume(const std::shared_ptr<Track>& track);
    void ModifyTrackReverb(const std::shared_ptr<Track>& track);
    void ModifyTrackReverbSwitch(const std::shared_ptr<Track>& track);
    void SetTrackReverb(int engine_track_id, int preset, float level_db);
    void ModifySoloOrMute();
    void ModifyMasterVolume();

    // --- Patterns ---
    void AddPattern(const std::shared_ptr<Pattern>& pattern);
    void ModifyPattern(const std::shared_ptr<Pattern>& pattern);
    void RemovePattern(const std::shared_ptr<Pattern>& pattern);
    void RefreshAllPatterns();
    // The engine's gains for `count` points of a singing pattern's volume curve
    // from `start_index` on; nothing for a pattern the engine does not hold.
    void ModifyPatternVolume(const Work& work, const SingPattern& pattern, int start_index, int count);

    // The linear gain the engine takes for a level in decibels.
    static float DecibelsToGain(double db);

signals:
    void RefreshAudioPatternResult(std::shared_ptr<quorvel::Pattern> pattern);
    void SnModifyPatternToExpand(int end);

public slots:
    void StartInitWorks(quorvel::WorkRenderingResponseEvent event);

private:
    struct PatternTimes {
        double real_start = 0.0;
        double real_end = 0.0;
        double play_start = 0.0;
        double play_end = 0.0;
    };
    static PatternTimes TimesOf(const Work& work, const Pattern& pattern);
    static void StorePlacement(AudioPattern& pattern, const PatternTimes& times);

    void AddSingPattern(const std::shared_ptr<Work>& work, const std::shared_ptr<SingPattern>& pattern,
                        int engine_track_id, const PatternTimes& times);
    void AddAudioPattern(const std::shared_ptr<AudioPattern>& pattern, int engine_track_id,
                         const PatternTimes& times);
    void LoadAudioPatternWaveform(const std::shared_ptr<AudioPattern>& pattern, int engine_track_id,
                                  qint64 engine_pattern_id);
    void LoadPianoSamples();
    static void MarkSingPatternsChanged();
    // Tracks and patterns go only into a started engine: one made without a
    // device has no mixer to take them. Logs `what` was refused otherwise.
    static bool EngineStarted(const char* what);
    // Pool tasks that call the engine; the engine is destroyed only after they end.
    void RunEngineTask(std::function<void()> task);
    void WaitForEngineTasks();

    QMetaObject::Connection init_works_connection_;
    QList<QFuture<void>> engine_tasks_;
    std::atomic<bool> engine_going_down_{false};
    class EngineMessagePump* pump_ = nullptr;
};

}  // namespace quorvel
