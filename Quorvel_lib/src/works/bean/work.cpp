/*
 * Holds a song's tracks and its lists of tempos, time signatures, keys and markers, and answers
 * questions that need several of them at once. Ticks and seconds convert through the tempos, ticks
 * and bars through the time signatures, and a key is found by turning a tick into a bar first.
 * Adding or removing an entry ends in a sort, which also refreshes what the fast lookups rest on.
 * If an entry was changed from outside since then, lookups scan the list instead. Note checks,
 * breaths and rap pitches build on these conversions.
 */
#include "works/bean/work.h"

#include <glog/logging.h>

#include <QDebug>
#include <QDir>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/engine/fragment_feature.h"
#include "util/constants.h"
#include "works/bean/edit_counter.h"
#include "works/bean/pattern_track.h"
#include "works/bean/sing_track.h"
#include "works/bean/wrapping_int.h"

namespace quorvel {
namespace {

// What the program gives a work whose lists are empty.
constexpr double kDefaultTicksPerSecond = 960.0;  // 120 bpm
constexpr int kDefaultBarTicks = 1920;             // 4/4
// Ticks per quarter note. At 120 bpm two quarters pass each second, so 2 * 480 gives the 960
// above, and a 4/4 bar is 4 * 480 = 1920.
constexpr int kQuarterTicks = 480;

void LogInvalidIndex(const char* text, int index) {
    qDebug().noquote().nospace() << text << index;
}

template <typename Entry>
bool IsValidIndex(const QList<std::shared_ptr<Entry>>& list, int index) {
    return index >= 0 && index < list.size();
}

// Logs a bad index and answers null, so a caller may pass -1 for an empty list and hand the null
// on.
template <typename Entry>
std::shared_ptr<Entry> EntryAt(const QList<std::shared_ptr<Entry>>& list, int index, const char* log_text) {
    if (!IsValidIndex(list, index)) {
        LogInvalidIndex(log_text, index);
        return nullptr;
    }
    return list.at(index);
}

// Ascending positions; like the editors always did, not a stable sort.
template <typename Entry>
void SortByPos(QList<std::shared_ptr<Entry>>& list) {
    std::sort(list.begin(), list.end(),
              [](const std::shared_ptr<Entry>& a, const std::shared_ptr<Entry>& b) { return a->pos() < b->pos(); });
}

// Appends unless an entry already stands at the entry's position.
template <typename Entry>
bool AppendUnique(QList<std::shared_ptr<Entry>>& list, const std::shared_ptr<Entry>& entry) {
    // Null is refused here because the sort and the lookups dereference the entries without a
    // test.
    if (entry == nullptr) {
        return false;
    }
    // A full scan, not a binary search: positions may have been changed since the last sort.
    for (const std::shared_ptr<Entry>& stored : list) {
        if (stored->pos() == entry->pos()) {
            return false;
        }
    }
    list.append(entry);
    return true;
}

// A tempo that is not positive advances no time rather than dividing by zero.
double TicksToSeconds(int ticks, double ticks_per_second) {
    // For example 480 ticks at 960 per second are 0.5 s. A NaN rate fails the comparison too and
    // gives 0.
    return ticks_per_second > 0.0 ? ticks / ticks_per_second : 0.0;
}

int ClampToInt(double value) {
    // NaN has to go first: clamp would pass it through, and converting NaN or an out-of-range
    // double to int is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, kMin, kMax));
}

int RoundToInt(double value) {
    return ClampToInt(std::round(value));  // halves away from zero
}

// Iterates the singing patterns of a track list in track order.
template <typename Visit>
void ForEachSingPattern(const QList<std::shared_ptr<Track>>& tracks, Visit visit) {
    // The visitor may change a pattern but must not add or remove tracks while the list is being
    // walked. It cannot end the walk early either; a visitor that is done has to return at once on
    // the later calls.
    for (const std::shared_ptr<Track>& track : tracks) {
        if (track->type() != Track::kSing) {
            continue;
        }
        for (const std::shared_ptr<Pattern>& pattern : static_cast<const SingTrack&>(*track).patterns()) {
            if (pattern->type() == Pattern::kSing) {
                visit(std::static_pointer_cast<SingPattern>(pattern));
            }
        }
    }
}

}  // namespace

// Empty lists count as sorted, so the counters are read at once and the fast lookups are open from
// the start.
Work::Work()
    : tempo_edits_at_sort_(EditCounter<Tempo>::Read()), tone_edits_at_sort_(EditCounter<Tone>::Read()) {
    beat_index_.Clear();
}

// Builds a work whose tracks and list entries are its own, so editing one side leaves the other
// alone. The work id is kept. The rendered curves are not carried over: they are looked up by
// PatternID, and cloned tracks have new identities.
std::shared_ptr<Work> Work::Clone() const {
    auto clone = std::make_shared<Work>();
    for (const std::shared_ptr<Track>& track : tracks_) {
        clone->tracks_.append(track->Clone());
    }
    for (const std::shared_ptr<Tempo>& tempo : tempos_) {
        auto copy = std::make_shared<Tempo>(tempo->pos(), tempo->bpm());
        // Written directly because set_start_time would bump the counter, and the TemposIndexed
        // test below would then take the source for unsorted.
        copy->start_time_ = tempo->start_time_;
        clone->tempos_.append(copy);
    }
    for (const std::shared_ptr<Tone>& tone : tones_) {
        clone->tones_.append(std::make_shared<Tone>(tone->pos(), tone->text()));
    }
    for (const std::shared_ptr<Beat>& beat : beats_) {
        clone->beats_.append(std::make_shared<Beat>(beat->pos(), beat->numerator(), beat->denominator()));
    }
    for (const std::shared_ptr<SongMark>& mark : marks_) {
        clone->marks_.append(std::make_shared<SongMark>(mark->pos(), mark->text()));
    }
    // The copies keep the order and start times as they stand, sorted or not.
    clone->AfterTempoSort();
    clone->beat_index_.Rebuild(clone->beats_);
    clone->tone_edits_at_sort_ = EditCounter<Tone>::Read();
    // AfterTempoSort has just marked the clone as sorted. If the source was not, that mark is
    // withdrawn: all ones is a reading the counter does not reach in practice, so the clone scans
    // its tempos instead of binary-searching a list that may be out of order.
    if (!TemposIndexed()) {
        clone->tempo_edits_at_sort_ = ~std::uint64_t{0};
    }
    if (!beat_index_.IsFresh()) {
        clone->beat_index_ = BeatStartIndex();
    }
    if (!TonesIndexed()) {
        clone->tone_edits_at_sort_ = ~std::uint64_t{0};
    }
    clone->project_file_path_ = project_file_path_;
    clone->version_ = version_;
    clone->later_fields_ = later_fields_;
    clone->work_id_ = work_id_;
    clone->master_ = master_;
    clone->duration_ = duration_;
    clone->piano_cells_ = piano_cells_;
    clone->loop_start_ = loop_start_;
    clone->loop_end_ = loop_end_;
    clone->is_loop_ = is_loop_;
    clone->is_last_play_ = is_last_play_;
    clone->is_open_adsorb_ = is_open_adsorb_;
    clone->is_triplets_ = is_triplets_;
    return clone;
}

void Work::set_project_file_path(const QString& path) {
    // Turns forward slashes into backslashes on Windows and leaves the path as it is elsewhere.
    project_file_path_ = QDir::toNativeSeparators(path);
}

// ---------------------------------------------------------------- tracks

void Work::AddTrack(const std::shared_ptr<Track>& track) {
    // The track must not be null: the walks over tracks_ dereference each entry untested.
    tracks_.append(track);
}

void Work::InsertTrack(int index, const std::shared_ptr<Track>& track) {
    // An index equal to the size is allowed and appends, which is why IsValidIndex is not used
    // here.
    if (index < 0 || index > tracks_.size()) {
        LogInvalidIndex("insert track invalid index: ", index);
        return;
    }
    tracks_.insert(index, track);
}

// The returned pointer keeps the track alive with its identity, so InsertTrack can put the same
// track back later.
std::shared_ptr<Track> Work::TakeTrack(int index) {
    if (!IsValidIndex(tracks_, index)) {
        LogInvalidIndex("take track invalid index: ", index);
        return nullptr;
    }
    return tracks_.takeAt(index);
}

// Compares pointers, not contents; a track that is not in the list is ignored.
void Work::RemoveTrack(const std::shared_ptr<Track>& track) {
    tracks_.removeOne(track);
}

std::shared_ptr<Track> Work::GetTrack(int index) const {
    return EntryAt(tracks_, index, "get track invalid index: ");
}

int Work::IndexOfTrack(const std::shared_ptr<Track>& track) const {
    return static_cast<int>(tracks_.indexOf(track));
}

// Searches by identity, which stays the same when tracks are reordered, unlike the list index.
std::shared_ptr<Track> Work::FindTrack(std::int64_t track_id) const {
    if (tracks_.isEmpty()) {
        LOG(INFO) << "Track list is empty " << track_id;
        return nullptr;
    }
    for (const std::shared_ptr<Track>& track : tracks_) {
        if (track->identity() == track_id) {
            return track;
        }
    }
    LOG(ERROR) << "Can not found track " << track_id;
    return nullptr;
}

// Goes by the track part of the id first and lets that track look up the pattern. The cast yields
// null for a track that holds no patterns, and so does the result.
std::shared_ptr<Pattern> Work::FindPattern(const PatternID& id) const {
    const std::shared_ptr<Track> track = FindTrack(id.track_id);
    if (track == nullptr) {
        LOG(ERROR) << "Cannot found track " << id.track_id;
        return nullptr;
    }
    const auto* pattern_track = dynamic_cast<const PatternTrack*>(track.get());
    return pattern_track != nullptr ? pattern_track->FindPattern(id) : nullptr;
}

QList<std::shared_ptr<Track>> Work::GetSingTracks() const {
    QList<std::shared_ptr<Track>> result;
    for (const std::shared_ptr<Track>& track : tracks_) {
        if (track->type() == Track::kSing) {
            result.append(track);
        }
    }
    return result;
}

QList<std::shared_ptr<Pattern>> Work::GetSingPatterns() const {
    QList<std::shared_ptr<Pattern>> result;
    ForEachSingPattern(tracks_, [&](const std::shared_ptr<SingPattern>& pattern) { result.append(pattern); });
    return result;
}

// Takes in the patterns of every PatternTrack, whatever their type, in track order.
QList<PatternID> Work::GetAllPatternIds() const {
    QList<PatternID> result;
    for (const std::shared_ptr<Track>& track : tracks_) {
        if (const auto* pattern_track = dynamic_cast<const PatternTrack*>(track.get())) {
            for (const std::shared_ptr<Pattern>& pattern : pattern_track->patterns()) {
                result.append(pattern->id);
            }
        }
    }
    return result;
}

bool Work::IsTrackSilent(const std::shared_ptr<Track>& track) const {
    if (track == nullptr) {
        return false;
    }
    // Muted plays silent even when soloed, as the engine mixes it.
    if (track->mute()) {
        return true;
    }
    if (track->solo()) {
        return false;
    }
    // Reached only by a track that is neither muted nor soloed. With A, B and C where only B is
    // soloed, A and C are silent. A soloed track that is also muted still counts, so it silences
    // the others as well as itself.
    return std::any_of(tracks_.cbegin(), tracks_.cend(),
                       [](const std::shared_ptr<Track>& other) { return other->solo(); });
}

// Seconds from the earliest played start to the latest played end. Without any pattern the start
// stays at the largest double and the end at 0, so a start beyond the end means there is nothing
// to play.
std::pair<double, double> Work::PlayTimeRange() const {
    double start = std::numeric_limits<double>::max();
    double end = 0.0;
    for (const std::shared_ptr<Track>& track : tracks_) {
        const auto* pattern_track = dynamic_cast<const PatternTrack*>(track.get());
        if (pattern_track == nullptr) {
            continue;
        }
        for (const std::shared_ptr<Pattern>& pattern : pattern_track->patterns()) {
            start = std::min(start, TickToTime(pattern->PlayStartTick()));
            end = std::max(end, TickToTime(pattern->PlayEndTick()));
        }
    }
    return {start, end};
}

// The result is in seconds. The last note in each pattern's list stands for that pattern's end,
// which relies on the notes being in order. A quarter note is added as a tail: a last end at tick
// 1920 gives 2400, or 2.5 s at 120 bpm. With no notes at all, the work's duration is used.
double Work::SingEndTick() const {
    int last_end = -1;
    ForEachSingPattern(tracks_, [&](const std::shared_ptr<SingPattern>& pattern) {
        if (pattern->note_count() > 0) {
            const Note& last = *pattern->notes().constLast();
            last_end = std::max(last_end, pattern->real_pos() + last.NoteEndTick());
        }
    });
    return last_end != -1 ? TickToTime(last_end + kQuarterTicks) : TickToTime(duration_);
}

QStringList Work::UsedCurveNames() const {
    struct OpenRange {
        float low;
        float high;
    };
    // One open interval per curve type, in the order of curve_names. Values on a bound do not
    // count as used, and neither does the -1 of an unwritten curve: for the second type 0, 1 and
    // -1 are ignored while 0.4 counts.
    static constexpr OpenRange kEditedRange[CurveContainer::kCurveCount] = {{0.0f, 127.0f}, {0.0f, 1.0f}, {0.0f, 2.0f}};
    QStringList names;
    for (int type = 0; type < CurveContainer::kCurveCount; ++type) {
        const OpenRange range = kEditedRange[type];
        bool used = false;
        ForEachSingPattern(tracks_, [&](const std::shared_ptr<SingPattern>& pattern) {
            // The walk cannot be stopped, so once a value is found the remaining patterns are
            // skipped here.
            if (used) {
                return;
            }
            const QList<float>& curve = *pattern->GetCurve(type);
            used = std::any_of(curve.cbegin(), curve.cend(),
                               [&](float value) { return value > range.low && value < range.high; });
        });
        if (used) {
            names.append(curve_names.at(type));
        }
    }
    return names;
}

// ---------------------------------------------------------------- notes

void Work::ValidateNotes(const std::shared_ptr<SingPattern>& pattern) {
    if (pattern == nullptr || pattern->note_count() == 0) {
        return;
    }
    // Widened to 64 bits so that adding positions and lengths cannot overflow an int.
    const qint64 real_pos = pattern->real_pos();
    const qint64 play_start = real_pos + pattern->play_pos();
    const qint64 play_end = play_start + pattern->play_dur();
    const QList<std::shared_ptr<Note>>& notes = pattern->notes();
    // The latest end of all earlier notes, not just of the one before. With notes 0-960, 100-200
    // and 500-600 the third starts after the second ends but still inside the first, and is caught
    // because 500 < 960. This relies on notes ordered by start.
    qint64 furthest_end = 0;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        Note& note = *notes[i];
        const qint64 start = note.start();
        const qint64 end = start + note.width();
        // The first failing test decides the state: key, then the played part of the pattern, then
        // length.
        int state = Note::kValid;
        if (note.key_index() < 24 || note.key_index() > 95) {
            state = Note::kKeyOutOfRange;
        } else if (real_pos + start < play_start || real_pos + end > play_end) {
            state = Note::kOutsidePattern;
        } else {
            // Length is judged in seconds, and as the difference of two conversions so that a
            // tempo change inside the note counts. At a steady 120 bpm 57 ticks (0.059 s) are too
            // short and 58 (0.060 s) pass.
            const double seconds = TickToTime(static_cast<int>(real_pos + end)) -
                                   TickToTime(static_cast<int>(real_pos + start));
            if (seconds < 0.06 || seconds > 6.0) {
                state = Note::kBadLength;
            }
        }
        note.set_validate_state(state);
        // Comes after the state is stored because an overlap overrides the other findings. The
        // note before has already been judged, so its mark is not overwritten later in the loop.
        if (i > 0 && start < furthest_end) {
            note.set_validate_state(Note::kOverlap);
            notes[i - 1]->set_validate_state(Note::kOverlap);
        }
        furthest_end = i == 0 ? end : std::max(furthest_end, end);
    }
}

void Work::ValidateAllNotes() {
    ForEachSingPattern(tracks_, [&](const std::shared_ptr<SingPattern>& pattern) { ValidateNotes(pattern); });
}

// Gives a valid note a breath in the silence before it. It reads the validate states, so
// ValidateNotes has to run first for them to match the current notes.
void Work::UpdateAutoBreaths() {
    constexpr double kMinGap = 0.3;
    constexpr double kMaxBreath = 0.8;
    ForEachSingPattern(tracks_, [&](const std::shared_ptr<SingPattern>& pattern) {
        const int real_pos = pattern->real_pos();
        const QList<std::shared_ptr<Note>>& notes = pattern->notes();
        for (qsizetype i = 0; i < notes.size(); ++i) {
            Note& note = *notes[i];
            // Cleared before any test, so a note whose gap has closed or that became invalid does
            // not keep an old value.
            note.set_sp_len(0);
            if (note.validate_state() != Note::kValid) {
                continue;
            }
            const double t = TickToTime(real_pos + note.start());
            // The first note has no predecessor; its gap is counted from where the pattern starts
            // playing.
            const double previous = i == 0 ? TickToTime(pattern->PlayStartTick())
                                           : TickToTime(real_pos + notes[i - 1]->NoteEndTick());
            const double gap = t - previous;
            // A length set by the user switches the automatic one off for that note.
            if (gap >= kMinGap && note.user_sp_len() == 0) {
                const double breath = std::min(gap, kMaxBreath);
                // Worked out in seconds and turned back into ticks at both ends, so a tempo change
                // within the breath is respected. At 120 bpm a gap of 0.5 s gives 480 ticks, and a
                // gap of 2 s is cut to 0.8 s, or 768 ticks.
                note.set_sp_len(TimeToTick(t) - TimeToTick(t - breath));
            }
        }
    });
}

void Work::UpdateNoteRapPitch(const std::shared_ptr<SingPattern>& pattern, const std::shared_ptr<Note>& note) {
    if (pattern == nullptr || note == nullptr) {
        return;
    }
    const std::shared_ptr<Tone> tone = ToneAt(pattern->real_pos() + note->start());
    // A note before the first key is treated like the "-" key, which gives pitch 60.
    note->set_rap_base_pitch(KeyTextToRapPitch(tone != nullptr ? tone->text() : QStringLiteral("-")));
}

// Without force the pattern's track must be found in this work, be a singing track and have the
// rap switch on. With force none of that is looked up, so it also works for a pattern whose track
// is not in the list.
void Work::UpdateRapPitches(const std::shared_ptr<SingPattern>& pattern, bool force) {
    if (pattern == nullptr) {
        return;
    }
    if (!force) {
        const std::shared_ptr<Track> track = FindTrack(pattern->id.track_id);
        if (track == nullptr || track->type() != Track::kSing ||
            !static_cast<const SingTrack&>(*track).is_rap_track()) {
            return;
        }
    }
    for (const std::shared_ptr<Note>& note : pattern->notes()) {
        UpdateNoteRapPitch(pattern, note);
    }
}

void Work::UpdateAllRapPitches() {
    ForEachSingPattern(tracks_, [&](const std::shared_ptr<SingPattern>& pattern) { UpdateRapPitches(pattern, false); });
}

void Work::MarkRapPatternsChanged() {
    ForEachSingPattern(tracks_, [](const std::shared_ptr<SingPattern>& pattern) {
        if (pattern->rap_type() == SingPattern::kRapRhythm) {
            pattern->is_dirty = true;
        }
    });
}

// ---------------------------------------------------------------- tempos

bool Work::TemposIndexed() const {
    // Equal readings mean that no Tempo setter ran since the last sort. Bump is not told which
    // work the tempo belongs to, so an edit in another work also turns this false; that costs a
    // slower scan, not a wrong answer.
    return tempo_edits_at_sort_ == EditCounter<Tempo>::Read();
}

// Call it after each change to the tempo list. Start times can run backwards even when positions
// ascend, since SortTemposOnly leaves them alone, so they are checked separately before
// LastTempoStartedBy may binary-search them.
void Work::AfterTempoSort() {
    tempo_times_ascending_ = true;
    for (qsizetype i = 1; i < tempos_.size() && tempo_times_ascending_; ++i) {
        tempo_times_ascending_ = tempos_[i]->start_time() >= tempos_[i - 1]->start_time();
    }
    tempo_edits_at_sort_ = EditCounter<Tempo>::Read();
}

bool Work::AddTempo(int tick, float bpm) {
    return AddTempo(std::make_shared<Tempo>(tick, bpm));
}

bool Work::AddTempo(const std::shared_ptr<Tempo>& tempo) {
    if (!AppendUnique(tempos_, tempo)) {
        return false;
    }
    // Appending does not bump the counter, so without this sort the list would still pass for
    // indexed while out of order, and the new tempo would have no start time.
    SortTempos();
    return true;
}

bool Work::RemoveTempo(int index) {
    if (!IsValidIndex(tempos_, index)) {
        LogInvalidIndex("remove tempo invalid index: ", index);
        return false;
    }
    tempos_.removeAt(index);
    // The order survives a removal, but the start times of the later tempos change.
    SortTempos();
    return true;
}

bool Work::ModifyTempo(int index, float bpm) {
    if (!IsValidIndex(tempos_, index)) {
        qDebug().noquote() << "kInvalid argument";
        return false;
    }
    // set_bpm bumps the counter and leaves the later start times outdated; the sort that follows
    // renews both.
    tempos_[index]->set_bpm(bpm);
    SortTempos();
    return true;
}

void Work::ClearTempos() {
    tempos_.clear();
    AfterTempoSort();
}

std::shared_ptr<Tempo> Work::GetTempo(int index) const {
    return EntryAt(tempos_, index, "get tempo invalid index: ");
}

// Index of the tempo in force at a tick, or -1 before the first. With tempos at 0, 1920 and 3840,
// tick 1920 finds index 2 as the first one after it and so returns 1. The fallback scan from the
// back gives the same on a sorted list.
int Work::LastTempoAtOrBefore(int tick) const {
    if (TemposIndexed()) {
        const auto after = std::upper_bound(tempos_.cbegin(), tempos_.cend(), tick,
                                            [](int t, const std::shared_ptr<Tempo>& e) { return t < e->pos(); });
        return static_cast<int>(after - tempos_.cbegin()) - 1;
    }
    for (int i = tempo_count() - 1; i >= 0; --i) {
        if (tempos_[i]->pos() <= tick) {
            return i;
        }
    }
    return -1;
}

int Work::LastTempoStartedBy(double seconds) const {
    // Sorted positions are not enough here: the search runs over start times, which have to ascend
    // as well.
    if (TemposIndexed() && tempo_times_ascending_) {
        const auto after =
            std::upper_bound(tempos_.cbegin(), tempos_.cend(), seconds,
                             [](double s, const std::shared_ptr<Tempo>& e) { return s < e->start_time(); });
        return static_cast<int>(after - tempos_.cbegin()) - 1;
    }
    for (int i = tempo_count() - 1; i >= 0; --i) {
        if (seconds >= tempos_[i]->start_time()) {
            return i;
        }
    }
    return -1;
}

// Null before the first tempo, whereas TickToTime falls back to the first one there.
std::shared_ptr<Tempo> Work::TempoAt(int tick) const {
    const int index = LastTempoAtOrBefore(tick);
    return index >= 0 ? tempos_[index] : nullptr;
}

// Compares positions only; the stored tempo may be another object with another bpm.
bool Work::HasTempoAt(const std::shared_ptr<Tempo>& tempo) const {
    if (tempo == nullptr) {
        return false;
    }
    return std::any_of(tempos_.cbegin(), tempos_.cend(),
                       [&](const std::shared_ptr<Tempo>& stored) { return stored->pos() == tempo->pos(); });
}

// Orders the tempos and adds up their start times; the first starts at 0. With 120 bpm at tick 0
// and 60 bpm at 1920, the second starts at 60 / 120 / 480 * 1920 = 2.0 s. A stretch whose bpm is
// not positive adds nothing, as in TicksToSeconds.
void Work::SortTempos() {
    SortByPos(tempos_);
    double sum = 0.0;
    for (qsizetype i = 0; i < tempos_.size(); ++i) {
        if (i > 0) {
            const Tempo& previous = *tempos_[i - 1];
            const int ticks = wrapping_int::Sub(tempos_[i]->pos(), previous.pos());
            const double bpm = previous.bpm();
            if (bpm > 0.0) {
                sum = sum + 60.0 / bpm / 480.0 * ticks;
            }
        }
        tempos_[i]->start_time_ = sum;  // not an outside edit: the index stays valid
    }
    AfterTempoSort();
}

// For start times that are to stay as they stand; AfterTempoSort then finds out whether they can
// still be searched.
void Work::SortTemposOnly() {
    SortByPos(tempos_);
    AfterTempoSort();
}

double Work::TickToTime(int tick) const {
    if (tempos_.isEmpty()) {
        return TicksToSeconds(tick, kDefaultTicksPerSecond);
    }
    // Time before the song runs at the first tempo's rate, counted from tick 0: at 120 bpm tick
    // -960 is -1.0 s.
    if (tick < 0) {
        return TicksToSeconds(tick, tempos_.constFirst()->ticks_per_second());
    }
    // With 120 bpm at 0 and 60 bpm at 1920, tick 2400 falls to the second tempo: 2.0 s plus 480
    // ticks at 480 per second is 3.0 s.
    const Tempo& tempo = *tempos_[std::max(0, LastTempoAtOrBefore(tick))];
    return tempo.start_time() + TicksToSeconds(wrapping_int::Sub(tick, tempo.pos()), tempo.ticks_per_second());
}

int Work::TimeToTick(double seconds) const {
    if (tempos_.isEmpty()) {
        return RoundToInt(kDefaultTicksPerSecond * seconds);
    }
    if (seconds < 0.0) {
        // Negative times are cut towards zero, not rounded: a raw value of -1.5 becomes -1.
        return ClampToInt(std::trunc(tempos_.constFirst()->ticks_per_second() * seconds));
    }
    // Reverses TickToTime: with the second tempo starting at 2.0 s on tick 1920, 3.0 s gives 1920
    // + 480 * 1.0 = 2400.
    const Tempo& tempo = *tempos_[std::max(0, LastTempoStartedBy(seconds))];
    // Saturates: a time beyond the tick range is the end of the range, not a wrap.
    return ClampToInt(tempo.pos() + std::round(tempo.ticks_per_second() * (seconds - tempo.start_time())));
}

// ---------------------------------------------------------------- time signatures

bool Work::AddBeat(int bar, int numerator, int denominator) {
    return AddBeat(std::make_shared<Beat>(bar, numerator, denominator));
}

bool Work::AddBeat(const std::shared_ptr<Beat>& beat) {
    if (!AppendUnique(beats_, beat)) {
        return false;
    }
    SortBeats();
    return true;
}

void Work::RemoveBeat(int index) {
    if (!IsValidIndex(beats_, index)) {
        LogInvalidIndex("remove beat invalid index: ", index);
        return;
    }
    beats_.removeAt(index);
    SortBeats();
}

void Work::ModifyBeat(int index, int numerator, int denominator) {
    if (!IsValidIndex(beats_, index)) {
        LogInvalidIndex("modify beat invalid index: ", index);
        return;
    }
    beats_[index]->set_numerator(numerator);
    beats_[index]->set_denominator(denominator);
    beat_index_.Rebuild(beats_);  // the order is kept, the bar lengths changed
}

void Work::ClearBeats() {
    beats_.clear();
    beat_index_.Clear();
}

std::shared_ptr<Beat> Work::GetBeat(int index) const {
    return EntryAt(beats_, index, "get beat invalid index: ");
}

// Found by pointer, so an equal signature in another object is not a match. The index answers
// while it is fresh, a plain search otherwise.
int Work::IndexOfBeat(const std::shared_ptr<Beat>& beat) const {
    if (beat_index_.IsFresh()) {
        return beat_index_.IndexOf(beats_, beat.get());
    }
    return static_cast<int>(beats_.indexOf(beat));
}

void Work::SortBeats() {
    SortByPos(beats_);
    // Built after sorting, since each start tick sums the bars of the signatures before it.
    beat_index_.Rebuild(beats_);
}

int Work::BeatUnitTicks(const Beat& beat) {
    // A denominator of 0 can only come from a broken file; it counts as quarters.
    const int denominator = beat.denominator() != 0 ? beat.denominator() : 4;
    // Integer steps around the quarter note: 4 gives 480, 8 gives 240, 16 gives 120, while 2 gives
    // 960 and 1 gives 1920.
    return denominator >= 4 ? 480 / (denominator / 4) : (4 / denominator) * 480;
}

int Work::BeatUnitTicks(const std::shared_ptr<Beat>& beat) {
    return beat != nullptr ? BeatUnitTicks(*beat) : kQuarterTicks;
}

int Work::BarTicks(const Beat& beat) {
    // 3/4 gives 3 * 480 = 1440 and 6/8 gives 6 * 240 = 1440.
    return wrapping_int::Mul(BeatUnitTicks(beat), beat.numerator());
}

int Work::BarTicks(const std::shared_ptr<Beat>& beat) {
    return beat != nullptr ? BarTicks(*beat) : kDefaultBarTicks;
}

// Sums the stretches between signatures, whose positions are bars, not ticks. With 4/4 at bar 0,
// 3/4 at bar 2 and another at bar 5, index 2 starts at 2 * 1920 + 3 * 1440 = 8160. The index must
// be below the list size.
int Work::BeatStartTickScan(int index) const {
    int start = 0;
    for (int i = 1; i <= index; ++i) {
        start = wrapping_int::Add(
            start, wrapping_int::Mul(wrapping_int::Sub(beats_[i]->pos(), beats_[i - 1]->pos()), BarTicks(*beats_[i - 1])));
    }
    return start;
}

int Work::BeatStartTick(const std::shared_ptr<Beat>& beat) const {
    const int index = IndexOfBeat(beat);
    // Covers the first signature, which starts at 0 whatever its bar, and one that is not in the
    // list.
    if (index <= 0) {
        return 0;
    }
    return beat_index_.IsFresh() ? beat_index_.StartOf(index) : BeatStartTickScan(index);
}

int Work::LastBeatStartingAtOrBefore(int tick) const {
    if (beat_index_.IsFresh()) {
        return beat_index_.LastStartingAtOrBefore(tick);
    }
    // One pass that keeps the running start instead of summing again per entry.
    int found = -1;
    int start = 0;
    for (int i = 0; i < beat_count(); ++i) {
        if (i > 0) {
            start = wrapping_int::Add(
                start, wrapping_int::Mul(wrapping_int::Sub(beats_[i]->pos(), beats_[i - 1]->pos()), BarTicks(*beats_[i - 1])));
        }
        // No early exit: while the list is out of order the starts need not ascend, and the last
        // entry that qualifies wins.
        if (tick >= start) {
            found = i;
        }
    }
    return found;
}

// With 4/4 at bar 0 and 3/4 at bar 2, tick 5300 lies 1460 ticks past the second start at 3840;
// 1460 / 1440 is one whole bar, so the answer is bar 3. An empty list or a tick before the first
// start gives bar 0.
int Work::TickToBar(int tick) const {
    const int index = LastBeatStartingAtOrBefore(tick);
    if (index < 0) {
        return 0;
    }
    const int start = beat_index_.IsFresh() ? beat_index_.StartOf(index) : BeatStartTickScan(index);
    const Beat& beat = *beats_[index];
    return wrapping_int::Add(beat.pos(), wrapping_int::Div(wrapping_int::Sub(tick, start), BarTicks(beat)));
}

int Work::BarToTick(int bar) const {
    if (beats_.isEmpty()) {
        return wrapping_int::Mul(kDefaultBarTicks, bar);
    }
    int index = -1;
    if (beat_index_.IsFresh()) {
        index = beat_index_.LastAtOrBeforeBar(bar);
    } else {
        for (int i = beat_count() - 1; i >= 0 && index < 0; --i) {
            if (bar >= beats_[i]->pos()) {
                index = i;
            }
        }
    }
    // A bar before the first signature is measured with that first signature's length.
    index = std::max(index, 0);
    const int start = beat_index_.IsFresh() ? beat_index_.StartOf(index) : BeatStartTickScan(index);
    const Beat& beat = *beats_[index];
    // With 4/4 at bar 0 and 3/4 at bar 2, bar 4 starts at 1440 * 2 + 3840 = 6720.
    return wrapping_int::Add(wrapping_int::Mul(BarTicks(beat), wrapping_int::Sub(bar, beat.pos())), start);
}

// Ticks outside the song are pinned to the first or last signature. With no signatures GetBeat is
// asked for 0 or -1, logs it and returns null.
std::shared_ptr<Beat> Work::GetBeatAtTick(int tick) const {
    if (tick <= 0) {
        return GetBeat(0);
    }
    if (tick >= duration_) {
        return GetBeat(beat_count() - 1);
    }
    return GetBeat(std::max(0, LastBeatStartingAtOrBefore(tick)));
}

// Width of one grid cell. With 16 cells and a denominator of 4 there are 4 cells per beat, so 480
// / 4 = 120 ticks; a denominator of 8 gives 240 / 2, again 120.
int Work::GridTicks(const std::shared_ptr<Beat>& beat) const {
    const float unit = static_cast<float>(BeatUnitTicks(beat));
    const int denominator = beat != nullptr && beat->denominator() != 0 ? beat->denominator() : 4;
    const float cells_per_beat = static_cast<float>(piano_cells_) / static_cast<float>(denominator);
    float cell;
    if (is_triplets_) {
        // Three triplet cells fill the room of two plain ones: 120 becomes 80. Unlike the plain
        // grid, cells may be wider than a beat's share here: 2 cells over a denominator of 4 give
        // 480 / 0.5 * 2 / 3 = 640.
        cell = unit / (cells_per_beat > 0.0f ? cells_per_beat : 1.0f) * 2.0f / 3.0f;
    } else {
        cell = unit / std::max(1.0f, cells_per_beat);
    }
    // At least one tick, so that the grid width does not fall to zero however fine the grid is.
    return std::max(1, ClampToInt(std::trunc(cell)));
}

// ---------------------------------------------------------------- keys

bool Work::TonesIndexed() const {
    // Tells, as TemposIndexed does for tempos, whether a key may have moved since the last sort.
    return tone_edits_at_sort_ == EditCounter<Tone>::Read();
}

bool Work::AddTone(int bar, const QString& text) {
    return AddTone(std::make_shared<Tone>(bar, text));
}

bool Work::AddTone(const std::shared_ptr<Tone>& tone) {
    if (!AppendUnique(tones_, tone)) {
        return false;
    }
    // Needed for the binary search in ToneAt: an append alone leaves the counter unchanged and the
    // list would still count as sorted.
    SortTones();
    return true;
}

void Work::RemoveTone(int index) {
    if (!IsValidIndex(tones_, index)) {
        LogInvalidIndex("remove tone invalid index: ", index);
        return;
    }
    tones_.removeAt(index);
    SortTones();
}

void Work::ModifyTone(int index, const QString& text) {
    if (!IsValidIndex(tones_, index)) {
        LogInvalidIndex("modify tone invalid argument: ", index);
        return;
    }
    // The text has no part in the order, so neither a sort nor a new counter reading is needed.
    tones_[index]->set_text(text);
}

void Work::ClearTones() {
    tones_.clear();
    tone_edits_at_sort_ = EditCounter<Tone>::Read();
}

std::shared_ptr<Tone> Work::GetTone(int index) const {
    return EntryAt(tones_, index, "get tone invalid index: ");
}

void Work::SortTones() {
    SortByPos(tones_);
    tone_edits_at_sort_ = EditCounter<Tone>::Read();
}

// Keys stand at bars, so the tick is turned into its bar first and a key holds from the start of
// its bar. Changing a time signature can therefore change which key a tick falls under.
std::shared_ptr<Tone> Work::ToneAt(int tick) const {
    const int bar = TickToBar(tick);
    if (TonesIndexed()) {
        const auto after = std::upper_bound(tones_.cbegin(), tones_.cend(), bar,
                                            [](int b, const std::shared_ptr<Tone>& e) { return b < e->pos(); });
        // The first key after the bar may be the very first one; stepping back from there would
        // leave the list.
        return after == tones_.cbegin() ? nullptr : *(after - 1);
    }
    for (int i = tone_count() - 1; i >= 0; --i) {
        if (bar >= tones_[i]->pos()) {
            return tones_[i];
        }
    }
    return nullptr;
}

// Drops the major or minor suffix and looks the bare name up, so both modes of a name share a
// pitch: "F♯大调" becomes "F♯" and gives 61. The name must match exactly; anything not in the table
// gives 60, like "-".
int Work::KeyTextToRapPitch(const QString& text) {
    if (text == QLatin1String("-")) {
        return 60;
    }
    QString rest = text;
    rest.remove(QStringLiteral("大调"));
    rest.remove(QStringLiteral("小调"));
    static const QList<std::pair<QString, int>> kPitches = {
        {QStringLiteral("G"), 55},  {QStringLiteral("A♭"), 56}, {QStringLiteral("A"), 57},
        {QStringLiteral("B♭"), 58}, {QStringLiteral("E♭"), 58}, {QStringLiteral("B"), 59},
        {QStringLiteral("E"), 59},  {QStringLiteral("C"), 60},  {QStringLiteral("F"), 60},
        {QStringLiteral("D♭"), 61}, {QStringLiteral("F♯"), 61}, {QStringLiteral("D"), 62},
    };
    for (const auto& [name, pitch] : kPitches) {
        if (rest == name) {
            return pitch;
        }
    }
    return 60;
}

// ---------------------------------------------------------------- markers

bool Work::AddMark(int tick, const QString& text) {
    // One marker per tick: a second one at the same position is refused, even with another text.
    if (!AppendUnique(marks_, std::make_shared<SongMark>(tick, text))) {
        return false;
    }
    SortMarks();
    return true;
}

bool Work::RemoveMark(int index) {
    if (!IsValidIndex(marks_, index)) {
        LogInvalidIndex("remove mark invalid index: ", index);
        return false;
    }
    marks_.removeAt(index);
    SortMarks();
    return true;
}

bool Work::ModifyMark(int index, const QString& text) {
    if (!IsValidIndex(marks_, index)) {
        qDebug().noquote() << "kInvalid argument";
        return false;
    }
    marks_[index]->set_text(text);
    SortMarks();
    return true;
}

void Work::ClearMarks() {
    // Markers keep no index or counter reading, so emptying the list is enough.
    marks_.clear();
}

std::shared_ptr<SongMark> Work::GetMark(int index) const {
    return EntryAt(marks_, index, "get mark invalid index: ");
}

void Work::SortMarks() {
    SortByPos(marks_);
}

// ---------------------------------------------------------------- rendered curves

void Work::ResetParams() {
    rendered_curves_.ResetParams(*this);
}

// The pointer versions of these four calls skip a null fragment and pass the rest to the reference
// versions.
void Work::MergeFragmentPitch(const std::shared_ptr<FragmentFeature>& fragment) {
    if (fragment != nullptr) {
        MergeFragmentPitch(*fragment);
    }
}

void Work::MergeFragmentEnergy(const std::shared_ptr<FragmentFeature>& fragment) {
    if (fragment != nullptr) {
        MergeFragmentEnergy(*fragment);
    }
}

void Work::ClearFragmentPitchTail(const std::shared_ptr<FragmentFeature>& fragment) {
    if (fragment != nullptr) {
        ClearFragmentPitchTail(*fragment);
    }
}

void Work::ClearFragmentEnergyTail(const std::shared_ptr<FragmentFeature>& fragment) {
    if (fragment != nullptr) {
        ClearFragmentEnergyTail(*fragment);
    }
}

// A fragment that brings its own timebase is placed by that one, and only otherwise by this
// work's. The result is a reference, so the fragment and its timebase must outlive its use.
const Work& Work::TimebaseOf(const FragmentFeature& fragment) const {
    return fragment.timebase != nullptr ? *fragment.timebase : *this;
}

// Merging and tail clearing pick the timebase in the same way, so both map a fragment onto the
// same stretch.
void Work::MergeFragmentPitch(const FragmentFeature& fragment) {
    rendered_curves_.MergeFragmentPitch(TimebaseOf(fragment), fragment);
}

void Work::MergeFragmentEnergy(const FragmentFeature& fragment) {
    rendered_curves_.MergeFragmentEnergy(TimebaseOf(fragment), fragment);
}

void Work::ClearFragmentPitchTail(const FragmentFeature& fragment) {
    rendered_curves_.ClearFragmentPitchTail(TimebaseOf(fragment), fragment);
}

void Work::ClearFragmentEnergyTail(const FragmentFeature& fragment) {
    rendered_curves_.ClearFragmentEnergyTail(TimebaseOf(fragment), fragment);
}

void Work::ResetPitchCache(const PatternID& id) {
    rendered_curves_.ResetPitchCache(id);
}

// Reads the rendered values kept under the pattern's id, not the curves held in the pattern
// itself.
float Work::CachedCurveValue(const PatternID& id, int type, int index) const {
    return rendered_curves_.CachedCurveValue(id, type, index);
}

int Work::CachedCurveLength(const PatternID& id, int type) const {
    return rendered_curves_.CachedCurveLength(id, type);
}

void Work::ApplyCachedConsonants(const std::shared_ptr<SingPattern>& pattern) {
    if (pattern != nullptr) {
        rendered_curves_.ApplyCachedConsonants(*pattern);
    }
}

void Work::ApplyCachedNoteValues(const std::shared_ptr<SingPattern>& pattern) {
    if (pattern != nullptr) {
        rendered_curves_.ApplyCachedNoteValues(*pattern);
    }
}

}  // namespace quorvel
