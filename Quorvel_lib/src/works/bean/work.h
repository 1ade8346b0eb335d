#pragma once

#include <QList>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVersionNumber>
#include <cstdint>
#include <memory>
#include <utility>

#include "works/bean/beat.h"
#include "works/bean/beat_start_index.h"
#include "works/bean/master.h"
#include "works/bean/note.h"
#include "works/bean/pattern.h"
#include "works/bean/pattern_id.h"
#include "works/bean/rendered_curve_caches.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/song_mark.h"
#include "works/bean/tempo.h"
#include "works/bean/tone.h"
#include "works/bean/track.h"

namespace quorvel {

class FragmentFeature;

// One song: its tracks, the song-wide tempo, key, time-signature and marker lists
// and the song's attributes. Ticks are 480 per quarter note; tempo and marker
// positions are ticks, time-signature and key positions bar indices.
//
// Every work's tempo list starts at tick 0 and its time-signature and key lists at
// bar 0; whoever creates a work keeps it so. The conversions never read outside a
// list when that is broken: an empty tempo list converts at 120 bpm, an empty
// time-signature list counts 4/4 bars, and zero tempos, numerators or
// denominators never divide by zero.
//
// The work has no lock: it is changed on one thread at a time.
class Work {
public:
    Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    // A deep copy for backups and other readers off the GUI thread: new list
    // entries, tracks, patterns and notes (with new identities, none of them in the
    // audio engine), the same attributes, work id included.
    std::shared_ptr<Work> Clone() const;

    // --- Attributes ---
    int duration() const { return duration_; }  // ticks
    void set_duration(int duration) { duration_ = duration; }
    int piano_cells() const { return piano_cells_; }  // grid cells per whole note
    void set_piano_cells(int cells) { piano_cells_ = cells; }
    int loop_start() const { return loop_start_; }
    void set_loop_start(int tick) { loop_start_ = tick; }
    int loop_end() const { return loop_end_; }
    void set_loop_end(int tick) { loop_end_ = tick; }
    bool is_loop() const { return is_loop_; }
    void set_is_loop(bool loop) { is_loop_ = loop; }
    bool is_last_play() const { return is_last_play_; }
    void set_is_last_play(bool last_play) { is_last_play_ = last_play; }
    bool is_open_adsorb() const { return is_open_adsorb_; }
    void set_is_open_adsorb(bool adsorb) { is_open_adsorb_ = adsorb; }
    bool is_triplets() const { return is_triplets_; }
    void set_is_triplets(bool triplets) { is_triplets_ = triplets; }
    int work_id() const { return work_id_; }  // -1 until the work database stores it
    void set_work_id(int id) { work_id_ = id; }
    const QVersionNumber& version() const { return version_; }
    void set_version(const QVersionNumber& version) { version_ = version; }
    // The wire bytes of fields a later version of the program wrote and this one
    // does not read, written back unchanged on save.
    const QByteArray& later_fields() const { return later_fields_; }
    void set_later_fields(const QByteArray& bytes) { later_fields_ = bytes; }
    const QString& project_file_path() const { return project_file_path_; }
    // Stored with the platform's native separators.
    void set_project_file_path(const QString& path);
    Master& master() { return master_; }
    const Master& master() const { return master_; }

    // --- Tracks ---
    void AddTrack(const std::shared_ptr<Track>& track);
    // 0 <= index <= track_count(); other indices change nothing.
    void InsertTrack(int index, const std::shared_ptr<Track>& track);
    // Null for an invalid index.
    std::shared_ptr<Track> TakeTrack(int index);
    void RemoveTrack(const std::shared_ptr<Track>& track);
    std::shared_ptr<Track> GetTrack(int index) const;
    int IndexOfTrack(const std::shared_ptr<Track>& track) const;
    int track_count() const { return static_cast<int>(tracks_.size()); }
    const QList<std::shared_ptr<Track>>& tracks() const { return tracks_; }
    std::shared_ptr<Track> FindTrack(std::int64_t track_id) const;
    std::shared_ptr<Pattern> FindPattern(const PatternID& id) const;

    QList<std::shared_ptr<Track>> GetSingTracks() const;
    // Every pattern of every singing track; each one is a SingPattern.
    QList<std::shared_ptr<Pattern>> GetSingPatterns() const;
    QList<PatternID> GetAllPatternIds() const;
    // A muted track is silent, soloed or not; any soloed track silences the tracks without solo.
    bool IsTrackSilent(const std::shared_ptr<Track>& track) const;
    // Seconds spanned by the audible parts of all patterns, muted ones included;
    // (largest double, 0) without patterns.
    std::pair<double, double> PlayTimeRange() const;
    // Seconds: one quarter note after the last singing note ends, or the time of
    // duration() when nothing is sung.
    double SingEndTick() const;
    // Names of the curve types that hold an edited value in some singing pattern.
    QStringList UsedCurveNames() const;

    // --- Notes ---
    void ValidateNotes(const std::shared_ptr<SingPattern>& pattern);
    void ValidateAllNotes();
    void UpdateAutoBreaths();
    void UpdateNoteRapPitch(const std::shared_ptr<SingPattern>& pattern, const std::shared_ptr<Note>& note);
    // Without force only for patterns on a rap track.
    void UpdateRapPitches(const std::shared_ptr<SingPattern>& pattern, bool force);
    void UpdateAllRapPitches();
    void MarkRapPatternsChanged();

    // --- Tempo list ---
    bool AddTempo(int tick, float bpm);
    bool AddTempo(const std::shared_ptr<Tempo>& tempo);
    bool RemoveTempo(int index);
    bool ModifyTempo(int index, float bpm);
    void ClearTempos();
    std::shared_ptr<Tempo> GetTempo(int index) const;
    int tempo_count() const { return static_cast<int>(tempos_.size()); }
    std::shared_ptr<Tempo> TempoAt(int tick) const;
    bool HasTempoAt(const std::shared_ptr<Tempo>& tempo) const;
    // Sorts and recomputes every start time.
    void SortTempos();
    // Sorts and leaves the start times as they are.
    void SortTemposOnly();
    double TickToTime(int tick) const;
    int TimeToTick(double seconds) const;

    // --- Time-signature list ---
    bool AddBeat(int bar, int numerator, int denominator);
    bool AddBeat(const std::shared_ptr<Beat>& beat);
    void RemoveBeat(int index);
    void ModifyBeat(int index, int numerator, int denominator);
    void ClearBeats();
    std::shared_ptr<Beat> GetBeat(int index) const;
    int beat_count() const { return static_cast<int>(beats_.size()); }
    // By identity, not by value.
    int IndexOfBeat(const std::shared_ptr<Beat>& beat) const;
    void SortBeats();
    static int BeatUnitTicks(const Beat& beat);
    static int BeatUnitTicks(const std::shared_ptr<Beat>& beat);
    static int BarTicks(const Beat& beat);
    static int BarTicks(const std::shared_ptr<Beat>& beat);
    // The tick at which the entry's bar begins; 0 for the first entry and for an
    // entry that is not in the list.
    int BeatStartTick(const std::shared_ptr<Beat>& beat) const;
    int TickToBar(int tick) const;
    int BarToTick(int bar) const;
    // The time signature in force at a tick; null for an empty list.
    std::shared_ptr<Beat> GetBeatAtTick(int tick) const;
    // One snapping grid cell under that time signature, in ticks; at least 1.
    int GridTicks(const std::shared_ptr<Beat>& beat) const;

    // --- Key list ---
    bool AddTone(int bar, const QString& text);
    bool AddTone(const std::shared_ptr<Tone>& tone);
    void RemoveTone(int index);
    void ModifyTone(int index, const QString& text);
    void ClearTones();
    std::shared_ptr<Tone> GetTone(int index) const;
    int tone_count() const { return static_cast<int>(tones_.size()); }
    void SortTones();
    // The key in force at the bar of a tick, or null.
    std::shared_ptr<Tone> ToneAt(int tick) const;
    // Reference pitch that a key gives to rap notes; a major key and its minor of
    // the same name give the same pitch.
    static int KeyTextToRapPitch(const QString& text);

    // --- Marker list ---
    bool AddMark(int tick, const QString& text);
    bool RemoveMark(int index);
    bool ModifyMark(int index, const QString& text);
    void ClearMarks();
    std::shared_ptr<SongMark> GetMark(int index) const;
    int mark_count() const { return static_cast<int>(marks_.size()); }
    void SortMarks();

    // --- Rendered-curve caches (see RenderedCurveCaches; safe across threads) ---
    void ResetParams();
    void MergeFragmentPitch(const std::shared_ptr<FragmentFeature>& fragment);
    void MergeFragmentEnergy(const std::shared_ptr<FragmentFeature>& fragment);
    void ClearFragmentPitchTail(const std::shared_ptr<FragmentFeature>& fragment);
    void ClearFragmentEnergyTail(const std::shared_ptr<FragmentFeature>& fragment);
    // The same for a fragment the caller holds by reference (the rendering threads).
    void MergeFragmentPitch(const FragmentFeature& fragment);
    void MergeFragmentEnergy(const FragmentFeature& fragment);
    void ClearFragmentPitchTail(const FragmentFeature& fragment);
    void ClearFragmentEnergyTail(const FragmentFeature& fragment);
    void ResetPitchCache(const PatternID& id);
    // type 0 pitch (as a curve value), 1 energy; -1 where nothing is known.
    float CachedCurveValue(const PatternID& id, int type, int index) const;
    int CachedCurveLength(const PatternID& id, int type) const;
    void ApplyCachedConsonants(const std::shared_ptr<SingPattern>& pattern);
    void ApplyCachedNoteValues(const std::shared_ptr<SingPattern>& pattern);

private:
    // The tempo map a fragment's times refer to: the one it was split with, else ours.
    const Work& TimebaseOf(const FragmentFeature& fragment) const;
    // Positions of the lists are binary-searched while no entry was edited behind
    // the work's back since the last sort; otherwise they are scanned.
    bool TemposIndexed() const;
    bool TonesIndexed() const;
    void AfterTempoSort();
    int LastTempoAtOrBefore(int tick) const;
    int LastTempoStartedBy(double seconds) const;
    int LastBeatStartingAtOrBefore(int tick) const;
    int BeatStartTickScan(int index) const;

    QList<std::shared_ptr<Track>> tracks_;
    QList<std::shared_ptr<Tempo>> tempos_;
    QList<std::shared_ptr<Tone>> tones_;
    QList<std::shared_ptr<Beat>> beats_;
    QList<std::shared_ptr<SongMark>> marks_;
    QString project_file_path_;
    QVersionNumber version_;
    QByteArray later_fields_;
    int work_id_ = -1;
    Master master_;
    int duration_ = 0;
    int piano_cells_ = 8;
    int loop_start_ = 0;
    int loop_end_ = 0;
    bool is_loop_ = false;
    bool is_last_play_ = false;
    bool is_open_adsorb_ = true;
    bool is_triplets_ = false;

    RenderedCurveCaches rendered_curves_;
    BeatStartIndex beat_index_;
    std::uint64_t tempo_edits_at_sort_ = 0;
    bool tempo_times_ascending_ = true;
    std::uint64_t tone_edits_at_sort_ = 0;
};

}  // namespace quorvel
