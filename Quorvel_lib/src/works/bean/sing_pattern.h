#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "works/bean/audio_fragment.h"
#include "works/bean/curve_container.h"
#include "works/bean/fragment_span.h"
#include "works/bean/note.h"
#include "works/bean/pattern.h"
#include "works/bean/visible_area.h"

namespace quorvel {

class Work;

// A clip of sung notes with its three parameter curves (real_dur + 1 values each,
// index i belongs to tick real_pos + i) and the singing settings of the clip.
class SingPattern : public Pattern {
public:
    // Values of rap_type.
    static constexpr int kNotRap = -1;
    static constexpr int kRapRhythm = 1;
    static constexpr int kRapFree = 3;

    SingPattern(QString name, int real_pos, int real_dur, int play_pos, int play_dur);
    // Unnamed; the whole content is audible.
    SingPattern(int real_pos, int real_dur);

    int type() const override { return kSing; }
    // Notes and curves are copied deeply; the rendering progress is not.
    std::shared_ptr<Pattern> Clone() const override;
    // A copy for a read-only snapshot: the same PatternID and dirty flag, notes
    // keeping their identities, no fragment states.
    std::shared_ptr<SingPattern> SnapshotCopy() const;
    // Also fits the curves to real_dur + 1 values; grown values are unset.
    void set_real_dur(int real_dur) override;

    void AddNote(const std::shared_ptr<Note>& note);
    void RemoveNote(const std::shared_ptr<Note>& note);
    // By start; notes that start together keep their order.
    void SortNotes();
    int note_count() const { return static_cast<int>(notes_.size()); }
    // index must lie in 0 .. note_count() - 1.
    std::shared_ptr<Note>& NoteRef(int index) { return notes_[index]; }
    const QList<std::shared_ptr<Note>>& notes() const { return notes_; }
    int IndexOfNote(const std::shared_ptr<Note>& note) const;
    // First note in list order with start <= tick <= start + width (tick relative
    // to real_pos); NoteNear widens that by tolerance on both sides.
    std::shared_ptr<Note> NoteAt(int tick) const;
    std::shared_ptr<Note> NoteNear(int tick, int tolerance) const;

    const std::shared_ptr<CurveContainer>& curves() const { return curves_; }
    QList<float>* GetCurve(int type) { return curves_->GetCurve(type); }
    const QList<float>* GetCurve(int type) const { return curves_->GetCurve(type); }
    QList<float> CopyCurve(int type) const;
    void ResetPitchCurve();
    void CopyCurvesFrom(const std::shared_ptr<SingPattern>& other);
    // Null when start >= real_dur; never includes the last value (index real_dur).
    std::shared_ptr<CurveContainer> CurveSlice(int start, int count) const;

    // Samples the curves every step seconds over start .. end (seconds from the time
    // of real_pos). Curve 0 of the result holds Hz. Null for an empty range or a
    // step that is not positive.
    std::shared_ptr<CurveContainer> ResampleCurves(const Work& work, double start, double end,
                                                   double step) const;
    std::shared_ptr<CurveContainer> ResampleCurves(const std::shared_ptr<Work>& work, double start,
                                                   double end, double step) const;
    // Runs of set values of the volume curve (type 2), sampled every 10 ms; empty
    // for any other type. Never null.
    std::shared_ptr<AudioFragment> CurveRunsToFragments(const Work& work, int curve_type) const;
    std::shared_ptr<AudioFragment> CurveRunsToFragments(const std::shared_ptr<Work>& work,
                                                        int curve_type) const;

    const QString& singer_id() const { return singer_id_; }
    void set_singer_id(const QString& singer_id);
    int rap_type() const { return rap_type_; }
    void set_rap_type(int rap_type) { rap_type_ = rap_type; }
    const QString& sing_method_id() const { return sing_method_id_; }
    void set_sing_method_id(const QString& sing_method_id) { sing_method_id_ = sing_method_id; }
    const VisibleArea& visible_area() const { return visible_area_; }
    void SetVisibleArea(int left, int right, double first_bound, double second_bound);

    // Keyed by fragment id, or by running numbers for the gaps between fragments.
    const QMap<quint64, FragmentSpan>& fragment_states() const { return fragment_states_; }
    void SetFragmentState(quint64 key, double start, double end, bool done);
    // Marks an existing span done; an absent key creates nothing.
    void FlagFragment(quint64 key);
    void ClearFragmentStates();
    // Grows with every change of the fragment states.
    std::uint64_t fragment_states_version() const { return fragment_states_version_.load(std::memory_order_relaxed); }

    // Lyrics from note `first` on; with blank_after_latin a blank follows every
    // lyric that ends in Latin letters.
    QString LyricsText(int first, bool blank_after_latin) const;
    QString Describe() const;
    void Print() const;

    // Voice font ids for the synthesis service, from the singer registry.
    std::string SingerAltFont1() const;
    std::string SingerAltFont2() const;
    std::string SingerAltFont4() const;
    std::string SingerMethodFont() const;
    std::string EmptyFontId() const { return std::string(); }

private:
    // Everything but the identity, the dirty flag and the fragment states; each
    // note is copied with `copy_note`.
    std::shared_ptr<SingPattern> CopyWithNotes(std::shared_ptr<Note> (Note::*copy_note)() const) const;

    QString singer_id_;
    QList<std::shared_ptr<Note>> notes_;
    std::shared_ptr<CurveContainer> curves_;
    QMap<quint64, FragmentSpan> fragment_states_;
    std::atomic<std::uint64_t> fragment_states_version_{0};
    VisibleArea visible_area_;
    int rap_type_ = kNotRap;
    QString sing_method_id_;
};

}  // namespace quorvel
