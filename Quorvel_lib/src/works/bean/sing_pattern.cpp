/*
 * Holds a clip of sung notes together with its curves, and turns those curves from tick positions
 * into values spaced evenly in time. Notes are appended as they come, so list order by start holds
 * only after SortNotes. Curve indexes count ticks from real_pos; ResampleCurves and
 * CurveRunsToFragments ask the Work for the time of a tick and back, then read the curves through
 * ValueAt. Fragment states are kept apart from notes and curves, with a counter that shows readers
 * when they changed.
 */
#include "works/bean/sing_pattern.h"

#include <glog/logging.h>

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "util/pitch_util.h"
#include "util/singleton.h"
#include "works/bean/unset_curve.h"
#include "works/bean/work.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

constexpr int kPitchCurve = 0;
constexpr int kStrengthCurve = 1;
constexpr int kVolumeCurve = 2;
// In seconds. The start offsets in CurveRunsToFragments count the same hundredths through their
// factor 100, so the two must change together.
constexpr double kVolumeRunStep = 0.01;

// Value i of a curve, clamped into the curve; -1 for an empty curve.
float ValueAt(const QList<float>& curve, qsizetype index) {
    // Has to come before the clamp: for an empty curve the upper bound would be -1, below the
    // lower bound 0, which std::clamp does not allow.
    if (curve.isEmpty()) {
        return CurveContainer::kUnset;
    }
    return curve.at(std::clamp<qsizetype>(index, 0, curve.size() - 1));
}

}  // namespace

// The extra curve value gives the closing tick one of its own: a real_dur of 480 makes indexes 0
// to 480.
SingPattern::SingPattern(QString name, int real_pos, int real_dur, int play_pos, int play_dur)
    : Pattern(std::move(name), real_pos, real_dur, play_pos, play_dur),
      curves_(std::make_shared<CurveContainer>(real_dur + 1)) {}

SingPattern::SingPattern(int real_pos, int real_dur) : SingPattern(QString(), real_pos, real_dur, 0, real_dur) {}

// The member pointer decides how notes are copied, so Clone and SnapshotCopy share the rest.
// Fragment states are left out, and the copy's version counter starts at 0.
std::shared_ptr<SingPattern> SingPattern::CopyWithNotes(std::shared_ptr<Note> (Note::*copy_note)() const) const {
    auto copy = std::make_shared<SingPattern>(QString(), real_pos(), real_dur(), play_pos(), play_dur());
    CopyPatternFieldsTo(*copy);
    copy->singer_id_ = singer_id_;
    copy->notes_.reserve(notes_.size());
    for (const std::shared_ptr<Note>& note : notes_) {
        copy->notes_.append((note.get()->*copy_note)());
    }
    // Replaces the container made by the constructor. Sharing the pointer instead would let an
    // edit of one clip's curves show up in the other.
    copy->curves_ = std::make_shared<CurveContainer>(curves_);
    copy->visible_area_ = visible_area_;
    copy->rap_type_ = rap_type_;
    copy->sing_method_id_ = sing_method_id_;
    return copy;
}

std::shared_ptr<Pattern> SingPattern::Clone() const {
    return CopyWithNotes(&Note::Clone);
}

std::shared_ptr<SingPattern> SingPattern::SnapshotCopy() const {
    std::shared_ptr<SingPattern> copy = CopyWithNotes(&Note::SnapshotCopy);
    // With the same id, a snapshot finds the entries that RenderedCurveCaches keeps under the
    // PatternID of the clip it was taken from.
    copy->id = id;
    copy->is_dirty = is_dirty.load();
    return copy;
}

void SingPattern::set_real_dur(int real_dur) {
    LOG(INFO) << "quorvel::SingPattern::set_real_dur" << ", dur " << real_dur;
    Pattern::set_real_dur(real_dur);
    // CurveSlice limits its range by real_dur alone and so relies on the curves having been fitted
    // here.
    for (int type = 0; type < CurveContainer::kCurveCount; ++type) {
        unset_curve::Resize(*curves_->GetCurve(type), real_dur + 1);
    }
}

void SingPattern::AddNote(const std::shared_ptr<Note>& note) {
    is_dirty = true;
    notes_.append(note);
}

// Compares pointers, not contents, so a cloned note is not found. The clip is marked dirty even
// when nothing is removed.
void SingPattern::RemoveNote(const std::shared_ptr<Note>& note) {
    is_dirty = true;
    // Sought from the end: an undone paste or drawing takes back the notes it
    // added last, which lie there, one step each instead of a walk past all.
    const auto found = std::find(notes_.rbegin(), notes_.rend(), note);
    if (found != notes_.rend()) {
        // The base of a reverse iterator lies one past its element, hence the extra step. For the
        // last of five notes, found.base() is position 5 and next(found).base() is position 4, the
        // note itself.
        notes_.erase(std::next(found).base());
    }
}

void SingPattern::SortNotes() {
    const auto by_start = [](const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
        return a->start() < b->start();
    };
    const auto unsorted = std::is_sorted_until(notes_.begin(), notes_.end(), by_start);
    if (unsorted == notes_.end()) {
        return;
    }
    // A note just added comes last: moving it into place spares long patterns a
    // full sort on every edit.
    if (unsorted + 1 == notes_.end()) {
        // Starts 0, 480, 960, 240 become 0, 240, 480, 960. upper_bound puts the note behind those
        // with an equal start, which is the same order the stable sort below would give.
        std::rotate(std::upper_bound(notes_.begin(), unsorted, *unsorted, by_start), unsorted, notes_.end());
        return;
    }
    // Stable, so notes that start together keep their order through edits and undos.
    std::stable_sort(notes_.begin(), notes_.end(), by_start);
}

int SingPattern::IndexOfNote(const std::shared_ptr<Note>& note) const {
    return static_cast<int>(notes_.indexOf(note));
}

std::shared_ptr<Note> SingPattern::NoteAt(int tick) const {
    return NoteNear(tick, 0);
}

// Both ends count as inside. Where one note covers 0 to 480 and the next starts at 480, tick 480
// yields whichever comes first in the list. The 64-bit start keeps the sums from overflowing an
// int.
std::shared_ptr<Note> SingPattern::NoteNear(int tick, int tolerance) const {
    for (const std::shared_ptr<Note>& note : notes_) {
        const qint64 start = note->start();
        if (start - tolerance <= tick && tick <= start + note->width() + tolerance) {
            return note;
        }
    }
    return nullptr;
}

QList<float> SingPattern::CopyCurve(int type) const {
    const QList<float>* curve = curves_->GetCurve(type);
    return curve != nullptr ? *curve : QList<float>();
}

void SingPattern::ResetPitchCurve() {
    QList<float>& pitch = *curves_->GetCurve(kPitchCurve);
    pitch = unset_curve::Make(pitch.size());
}

void SingPattern::CopyCurvesFrom(const std::shared_ptr<SingPattern>& other) {
    if (other != nullptr) {
        // Writes into the existing container, so holders of curves() see the new values. A null
        // source leaves the curves as they are.
        curves_->Assign(*other->curves_);
    }
}

std::shared_ptr<CurveContainer> SingPattern::CurveSlice(int start, int count) const {
    if (start >= real_dur()) {
        return nullptr;
    }
    // With real_dur 480, a start of 400 and a count of 200 are cut to 80 values, indexes 400 to
    // 479.
    return curves_->Slice(start, std::min(count, real_dur() - start));
}

std::shared_ptr<CurveContainer> SingPattern::ResampleCurves(const Work& work, double start, double end,
                                                            double step) const {
    // Written so that NaN fails as well.
    if (!(start < end) || !(step > 0.0)) {
        LOG(ERROR) << "Interpolation time error";
        return nullptr;
    }
    const double steps = std::trunc((end - start) / step);
    // Negated so that an infinite or NaN quotient is refused too; the cast to int below needs a
    // finite value within range.
    if (!(steps < 1e8)) {  // far beyond any song; refuse rather than allocate it
        LOG(ERROR) << "Interpolation time error";
        return nullptr;
    }
    // One more than the number of steps, because the start is sampled as well: 0 to 1 s in steps
    // of 0.25 s gives 5 samples.
    const int count = static_cast<int>(steps) + 1;
    auto result = std::make_shared<CurveContainer>(count);
    const double t0 = work.TickToTime(real_pos());
    const QList<float>& pitch = *curves_->GetCurve(kPitchCurve);
    const QList<float>& strength = *curves_->GetCurve(kStrengthCurve);
    const QList<float>& volume = *curves_->GetCurve(kVolumeCurve);
    // A curve nobody drew resamples to -1 throughout, which the result's
    // unwritten curves read without storage of their own.
    const auto output = [&result](int type, const QList<float>& source) {
        return unset_curve::IsUnset(source) ? nullptr : result->GetCurve(type)->data();
    };
    float* out_pitch = output(kPitchCurve, pitch);
    float* out_strength = output(kStrengthCurve, strength);
    float* out_volume = output(kVolumeCurve, volume);
    if (out_pitch == nullptr && out_strength == nullptr && out_volume == nullptr) {
        return result;
    }
    for (int j = 0; j < count; ++j) {
        // Multiplied out afresh for each sample, since adding step repeatedly would pile up
        // rounding errors over a long range.
        const double t = t0 + start + j * step;
        // Times outside the clip take its nearest end value. With real_pos 960, tick 1200 reads
        // index 240, while tick 900 would give -60 and reads index 0. The inner max keeps the
        // clamp bounds in order.
        const qsizetype index =
            std::clamp<qint64>(static_cast<qint64>(work.TimeToTick(t)) - real_pos(), 0, std::max(0, real_dur()));
        if (out_pitch != nullptr) {
            const float p = ValueAt(pitch, index);
            // The unset mark is not a pitch, so it is passed on instead of being converted to Hz.
            out_pitch[j] = p > 0.0f ? PitchToFreq(p) : CurveContainer::kUnset;
        }
        if (out_strength != nullptr) {
            const float s = ValueAt(strength, index);
            // Anything outside 0 to 1 becomes unset, NaN included, since it fails both
            // comparisons. Volume below is passed on unchanged.
            out_strength[j] = (s >= 0.0f && s <= 1.0f) ? s : CurveContainer::kUnset;
        }
        if (out_volume != nullptr) {
            out_volume[j] = ValueAt(volume, index);
        }
    }
    return result;
}

std::shared_ptr<CurveContainer> SingPattern::ResampleCurves(const std::shared_ptr<Work>& work, double start,
                                                            double end, double step) const {
    if (work == nullptr) {
        LOG(ERROR) << "Interpolation time error";
        return nullptr;
    }
    return ResampleCurves(*work, start, end, step);
}

// Scans the volume curve for stretches of set values and hands each to emit_run, which adds one
// entry to volumes and one to start_offsets; entries at the same position belong together.
std::shared_ptr<AudioFragment> SingPattern::CurveRunsToFragments(const Work& work, int curve_type) const {
    auto fragment = std::make_shared<AudioFragment>();
    if (curve_type != kVolumeCurve) {
        return fragment;
    }
    const QList<float>& volume = *curves_->GetCurve(kVolumeCurve);
    const double pattern_time = work.TickToTime(real_pos());

    auto emit_run = [&](int first, int last) {
        if (last <= first) {
            return;  // a single set tick is no run
        }
        const double ta = work.TickToTime(real_pos() + first);
        const double tb = work.TickToTime(real_pos() + last);
        LOG(INFO) << "start time " << ta << ", end time " << tb;
        std::vector<float> samples;
        // A run lasting 0.035 s gives four samples, at 0, 0.01, 0.02 and 0.03 s after its start.
        for (double t = ta; t < tb; t += kVolumeRunStep) {
            samples.push_back(ValueAt(volume, static_cast<qint64>(work.TimeToTick(t)) - real_pos()));
        }
        fragment->volumes.push_back(std::move(samples));
        // Hundredths of a second from the start of the clip, cut off rather than rounded: a run
        // starting 1.256 s in gets 125.
        fragment->start_offsets.push_back(static_cast<int>(std::trunc((ta - pattern_time) * 100.0)));
    };

    const int scan_end = std::min<qsizetype>(real_dur(), volume.size());
    bool in_run = false;
    int run_start = 0;
    for (int i = 0; i < scan_end; ++i) {
        // Zero is a set value, silence included, and so continues a run; a negative value ends it.
        if (volume.at(i) >= 0.0f) {
            if (!in_run) {
                in_run = true;
                run_start = i;
            }
        } else if (in_run) {
            // The run ended one tick earlier. For -1, 0.5, 0.6, 0.7, -1 the end is noticed at
            // index 4 and the run is 1 to 3.
            emit_run(run_start, i - 1);
            in_run = false;
            run_start = 0;
        }
    }
    // A run drawn up to the end of the clip must play too, so it is closed at the
    // scan's end.
    if (in_run) {
        emit_run(run_start, scan_end - 1);
    }
    return fragment;
}

std::shared_ptr<AudioFragment> SingPattern::CurveRunsToFragments(const std::shared_ptr<Work>& work,
                                                                 int curve_type) const {
    if (work == nullptr) {
        // An empty result instead of null, so callers can read it without a check, unlike that of
        // ResampleCurves.
        return std::make_shared<AudioFragment>();
    }
    return CurveRunsToFragments(*work, curve_type);
}

void SingPattern::set_singer_id(const QString& singer_id) {
    is_dirty = true;
    singer_id_ = singer_id;
}

void SingPattern::SetVisibleArea(int left, int right, double first_bound, double second_bound) {
    visible_area_ = VisibleArea{left, right, first_bound, second_bound};
}

// An existing span under the same key is replaced. The relaxed counter only signals a change; it
// does not order access to the map between threads.
void SingPattern::SetFragmentState(quint64 key, double start, double end, bool done) {
    fragment_states_.insert(key, FragmentSpan{start, end, done});
    fragment_states_version_.fetch_add(1, std::memory_order_relaxed);
}

void SingPattern::FlagFragment(quint64 key) {
    const auto found = fragment_states_.find(key);
    if (found != fragment_states_.end()) {
        found->done = true;
        fragment_states_version_.fetch_add(1, std::memory_order_relaxed);
    }
}

void SingPattern::ClearFragmentStates() {
    fragment_states_.clear();
    // Counted on rather than reset to 0, so a reader that compares versions notices the clearing.
    fragment_states_version_.fetch_add(1, std::memory_order_relaxed);
}

QString SingPattern::LyricsText(int first, bool blank_after_latin) const {
    static const QRegularExpression latin_end(QStringLiteral("[a-zA-Z]+$"));
    QString text;
    for (int i = std::max(0, first); i < note_count(); ++i) {
        const QString& lyric = notes_.at(i)->GetLyric();
        text += lyric;
        // Judged by the end of each lyric: "my" and "love" become "my love " with a trailing
        // blank, while "la3" gets none.
        if (blank_after_latin && latin_end.match(lyric).hasMatch()) {
            text += QLatin1Char(' ');
        }
    }
    return text;
}

QString SingPattern::Describe() const {
    QString text = QStringLiteral(" ") + name() + QStringLiteral(": ");
    for (const std::shared_ptr<Note>& note : notes_) {
        text += QStringLiteral(" ") + note->GetLyric() + QStringLiteral("=") + note->pronouncing();
    }
    return text;
}

void SingPattern::Print() const {
    LOG(INFO) << "Real range (" << real_pos() << ", " << real_dur() << ")";
    LOG(INFO) << "Play range (" << play_pos() << ", " << play_dur() << ")";
    for (const std::shared_ptr<Note>& note : notes_) {
        note->Print();
    }
}

// This and the following lookups ask the registry on each call, so a changed singer or method id
// takes effect at once.
std::string SingPattern::SingerAltFont1() const {
    return Singleton<SingerRegistry>::Instance()->AltFont1(singer_id_).toStdString();
}

std::string SingPattern::SingerAltFont2() const {
    return Singleton<SingerRegistry>::Instance()->AltFont2(singer_id_).toStdString();
}

std::string SingPattern::SingerAltFont4() const {
    return Singleton<SingerRegistry>::Instance()->AltFont4(singer_id_).toStdString();
}

std::string SingPattern::SingerMethodFont() const {
    return Singleton<SingerRegistry>::Instance()->MethodFont(singer_id_, sing_method_id_).toStdString();
}

}  // namespace quorvel
