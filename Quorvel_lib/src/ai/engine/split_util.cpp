/*
 * Splits a score into fragments of limited length and turns each into the feature lists used for
 * rendering. The score is first grouped at long rests; groups of 6.2 s or more are then cut
 * further, at a rest where one is found and otherwise with two fragments overlapping in a
 * crossfade. Feature building goes through the fragments in order, because lead-in and breath
 * depend on the gap to the previous one. Syllables are shared between score, groups and fragments,
 * so changing one changes it for all of them.
 */
#include "ai/engine/split_util.h"

#include <gflags/gflags.h>
#include <glog/logging.h>

#include <algorithm>
#include <cmath>

#include "ai/engine/frame_conversion.h"
#include "util/pinyin/pinyin.h"

// Values above 0.3 have no effect, as the threshold is capped by kMaxBreathThreshold; lower values
// let shorter breaths through.
DEFINE_double(min_insert_breath_in_sec, 0.3, "Min second to insert breath");

namespace quorvel {
namespace {

// A rest longer than this ends a group.
constexpr double kLongRest = 0.99;
// Every cut target lies this far after the start of the fragment being filled.
constexpr double kCutLength = 6.2;
// Checked only for groups that are short enough not to go through the cutter.
constexpr std::size_t kMaxSyllablesPerFragment = 99;
// A breath or a gap must be longer than this by this much to be sung.
constexpr double kBreathMargin = 0.105;
constexpr double kMaxBreathThreshold = 0.3;

using SyllableList = std::vector<std::shared_ptr<QuantifiedSyllable>>;

std::shared_ptr<QuantifiedScore> MakeGroup(double head_offset) {
    auto group = MakeQuantifiedScore();
    group->head_offset = head_offset;
    return group;
}

// Cuts one group of at least kCutLength seconds (fragment rules in the header).
class LongGroupCutter {
public:
    // Fills the last fragment of result, so the caller has to append an empty one before calling
    // Cut.
    LongGroupCutter(const QuantifiedScore& group, QuantifiedFragmentList& result)
        : syllables_(group.syllables), result_(result), h_(group.head_offset), l_(group.head_offset + kCutLength) {}

    // Two values hold at the top of each round: h_ is the start of syllable i, and l_ - kCutLength
    // is the start of the fragment being filled. Each branch that moves i or opens a fragment has
    // to restore both.
    void Cut() {
        const std::size_t n = syllables_.size();
        std::size_t i = 0;
        while (i < n) {
            // The list holds shared pointers, so this reference stays good when a new fragment is
            // appended further down.
            QuantifiedFragment& e = *result_.back();
            const auto& s = syllables_[i];
            e.syllables.push_back(s);
            // The end of the group closes the fragment wherever the target lies; a rest there is
            // left out.
            if (i + 1 == n) {
                if (s->IsRest()) {
                    e.syllables.pop_back();
                }
                e.start = FragmentStart();
                return;
            }
            double w = h_ + s->Duration();
            // True for the syllable the target falls in. Nothing is cut before that, so a fragment
            // takes in as much as it can.
            if (h_ <= l_ && l_ <= w) {
                // A rest at the target is the best place to cut. It goes into neither fragment,
                // and the next one starts at its end, w.
                if (s->IsRest()) {
                    e.syllables.pop_back();
                    CloseFragment();
                    l_ = w + kCutLength;
                } else if (CutAtEarlierRest(i)) {
                    continue;
                } else {
                    const auto& t = syllables_[i + 1];
                    // With a single syllable left after s, the fragment takes it in, if sung, and
                    // runs past the target, rather than leaving it to a fragment of its own.
                    if (i + 2 == n) {
                        if (!t->IsRest()) {
                            e.syllables.push_back(t);
                        }
                        e.start = FragmentStart();
                        return;
                    }
                    if (!t->IsRest()) {
                        // Both fragments sing s: the earlier fades out, the later fades in over it.
                        e.start = FragmentStart();
                        e.syllables.push_back(t);
                        // Six or more sung syllables of 2 s from time 0 have the target 6.2 inside
                        // the fourth, 6 to 8. The first fragment then runs to 10 and fades out
                        // from 6 to 8; the second starts at 6 and fades in over the same two
                        // seconds.
                        e.SetFadeOut(h_, w);
                        result_.push_back(MakeQuantifiedFragment());
                        result_.back()->SetFadeIn(h_, w);
                        // i stays on s, which the new fragment takes as its first syllable. The
                        // walk still moves on, because the score builder keeps sung syllables to
                        // 6.1 s and the new target lies 6.2 s ahead.
                        l_ = h_ + kCutLength;
                        continue;
                    }
                    // A rest right after s is as good a cut as one at the target: s is sung to its
                    // end and the next fragment starts after the rest.
                    CloseFragment();
                    w += t->Duration();
                    ++i;  // the rest belongs to no fragment
                    l_ = w + kCutLength;
                }
            }
            h_ = w;
            ++i;
        }
    }

private:
    double FragmentStart() const { return l_ - kCutLength; }

    // Reads the start from l_, so callers must close the fragment first and move l_ afterwards.
    void CloseFragment() {
        result_.back()->start = FragmentStart();
        result_.push_back(MakeQuantifiedFragment());
    }

    // Looks back from the syllable before s (the last one appended, index i) for a
    // rest to cut at; the fragment's first syllable is never a cut point. On a cut
    // the walk resumes at the syllable after that rest.
    bool CutAtEarlierRest(std::size_t& i) {
        SyllableList& e = result_.back()->syllables;
        // Also keeps size() - 2 from wrapping around when the fragment holds only s.
        if (e.size() <= 2) {
            return false;
        }
        double passed = 0.0;
        std::size_t k = 0;
        // For a fragment a, b, rest, c, s the search passes c, so k is 1 and passed is its length.
        // At the rest the list shrinks to a, b; i goes back to c and h_ to its start. A rest
        // directly before s leaves i and h_ as they are.
        for (std::size_t r = e.size() - 2; r >= 1; --r) {
            if (e[r]->IsRest()) {
                e.resize(r);
                CloseFragment();
                i -= k;
                h_ -= passed;
                l_ = h_ + kCutLength;
                return true;
            }
            passed += e[r]->Duration();
            ++k;
        }
        return false;
    }

    const SyllableList& syllables_;
    QuantifiedFragmentList& result_;
    double h_;  // start of syllable i
    double l_;  // cut target
};

// The three phone ids of a sung note, from its pronouncing or else its lyric;
// unknown text sings "la".
PhoneIds NotePhoneIds(const QuantifiedNote& note) {
    // Must not be called for a rest: with both texts empty, front() would have no character to
    // read.
    const QString& text = note.pronouncing().isEmpty() ? note.lyric() : note.pronouncing();
    const QChar first = text.front();
    // An ASCII letter in front means the text is spelled in pinyin; anything else is looked up as
    // a Chinese character. A first id of 0 marks a failed lookup.
    PhoneIds ids = first.isLetter() && first.unicode() < 0x80 ? PinyinToPhoneIds(text) : HanziToPhoneIds(text);
    if (ids[0] == 0) {
        ids = PinyinToPhoneIds(QStringLiteral("la"));
    }
    return ids;
}

std::shared_ptr<SyllableFeature> MakeBreath(double start, double end) {
    // The start is rounded to a frame for the note, while the rap times keep the seconds
    // unrounded.
    auto breath = MakeBreathSyllable(SecondsToFrameRound(start));
    breath->notes.front()->rap_start = static_cast<float>(start);
    breath->notes.front()->rap_end = static_cast<float>(end);
    return breath;
}

// Changes the phone and the rap times only; the start frame stays that of the silence, so the
// breath fills it from its beginning.
void TurnIntoBreath(SyllableFeature& silence, double start, double end) {
    silence.SetFirstPhoneId(SyllableFeature::kBreathPhone);
    silence.notes.front()->rap_start = static_cast<float>(start);
    silence.notes.front()->rap_end = static_cast<float>(end);
}

// Builds one feature per call; the score is only referenced and must outlive the builder.
class FeatureBuilder {
public:
    explicit FeatureBuilder(const QuantifiedScore& score)
        : score_(score), breath_threshold_(std::min(kMaxBreathThreshold, FLAGS_min_insert_breath_in_sec)) {}

    std::shared_ptr<FragmentFeature> Build(QuantifiedFragment& fragment, const QuantifiedFragment* previous) {
        // Has to come first, as LeadInStart and with it the frame range of the curves depend on
        // it.
        fragment.lead_in = LeadIn(fragment, previous);
        const int score_start = static_cast<int>(std::round(score_.StartTime() * kFramesPerSecond));
        const int lead_in_start = static_cast<int>(std::round(fragment.LeadInStart() * kFramesPerSecond));
        // The added 1 counts the first frame as well as the last one reached.
        const int count =
            static_cast<int>(std::floor((fragment.EndTime() - fragment.LeadInStart()) * kFramesPerSecond)) + 1;
        // The score's curves begin at its StartTime, so the slice begins at the distance between
        // the two frames. It is kept at 0 or above because SliceCurves leaves the curves unset for
        // a negative index.
        fragment.SliceCurves(score_, std::max(0, lead_in_start - score_start), count);

        auto feature = std::make_shared<FragmentFeature>();
        // The slots swap two entries of font_ids: alternative font 1 comes before the empty id.
        feature->font_slots = {score_.font_ids[0], score_.font_ids[1], score_.font_ids[3], score_.font_ids[2],
                               score_.font_ids[4]};
        feature->SetPatternId(score_.pattern_id);
        // This moves the slice out, so the fragment holds no curves afterwards.
        feature->curves = fragment.TakeCurves();
        feature->SetFadeIn(fragment.fade_in_start, fragment.fade_in_end);
        feature->SetFadeOut(fragment.fade_out_start, fragment.fade_out_end);
        feature->pattern_start = score_.pattern_start;
        feature->real_pos = score_.real_pos;
        feature->real_dur = score_.real_dur;
        feature->is_rap = score_.is_rap;
        feature->using_note_pitch = score_.using_note_pitch;

        std::vector<std::shared_ptr<SyllableFeature>>& out = feature->syllables;
        // Together with the closing silence below, this guarantees at least two entries, on which
        // the head silence calculation relies.
        out.push_back(MakeSilenceSyllable(lead_in_start));
        double t = fragment.start;
        for (std::size_t k = 0; k < fragment.syllables.size(); ++k) {
            const QuantifiedSyllable& s = *fragment.syllables[k];
            if (s.notes.empty()) {
                continue;
            }
            auto syllable = MakeSyllableFeature();
            syllable->source_note = s.FirstNote()->source_note();
            if (!s.IsRest()) {
                syllable->consonant_frames = SecondsToFrameRound(s.consonant_length());
            }
            // Must run before the syllable is appended and before t advances: the breath goes in
            // front of the syllable, or replaces the silence that is still last in out, and ends
            // at the onset t.
            AddBreath(s, k == 0 ? nullptr : fragment.syllables[k - 1].get(), fragment, previous, t, out);
            for (const auto& q : s.notes) {
                AddNote(*q, t, *syllable);
                t += q->duration;
            }
            out.push_back(syllable);
        }
        // Starts where the last note ends, which gives that note its end.
        out.push_back(MakeSilenceSyllable(SecondsToFrameRound(t)));

        feature->SetText(fragment.Text(feature->HasFadeOut()));
        // Measured to the second entry, so an inserted breath ends the head silence early. If the
        // whole lead-in was turned into breath, none is left and the value is 0.
        feature->head_silence =
            out.front()->IsSilence()
                ? static_cast<float>(FrameToSeconds(out[1]->notes.front()->start_frame - out[0]->notes.front()->start_frame))
                : 0.0f;
        if (feature->is_rap) {
            ChainRapTimes(out);
        }
        return feature;
    }

private:
    // Needs a previous fragment. The result is negative after a crossfade: a fragment starting at
    // 6 behind one that ends at 10 gives -4.
    static double GapAfter(const QuantifiedFragment& fragment, const QuantifiedFragment* previous) {
        return fragment.start - previous->EndTimeWithoutTrailingRest();
    }

    static double LeadIn(const QuantifiedFragment& fragment, const QuantifiedFragment* previous) {
        if (previous == nullptr) {
            return QuantifiedScore::kLeadIn;
        }
        const double gap = GapAfter(fragment, previous);
        // A gap of 0.5 s gives a lead-in of 0.5, so it does not reach into the previous fragment's
        // singing. A gap of 1.2 gives the full 0.8, and so does the negative gap of a crossfade.
        return gap >= 0.0 && gap < QuantifiedScore::kLeadIn ? gap : QuantifiedScore::kLeadIn;
    }

    // A breath is sung from a rest before the syllable, or from the lead-in when
    // the syllable opens the fragment: a breath syllable of its own where the
    // silence is long enough to keep some of it, else the whole silence turns
    // into breath.
    void AddBreath(const QuantifiedSyllable& s, const QuantifiedSyllable* before, const QuantifiedFragment& fragment,
                   const QuantifiedFragment* previous, double t,
                   std::vector<std::shared_ptr<SyllableFeature>>& out) const {
        const double b = s.breath_length();
        // The consonant takes its time from the same silence, so more than 0.105 s of breath must
        // remain beside it. With a 0.3 threshold, a breath of 0.35 passes with a consonant of 0.1
        // but not with one of 0.3.
        if (!(b > breath_threshold_ && b - s.consonant_length() > kBreathMargin)) {
            return;
        }
        if (before != nullptr) {
            // Directly after a sung syllable there is no silence to breathe in.
            if (!before->IsRest()) {
                return;
            }
            const double d = before->Duration();
            // For a breath of 0.4 s, a rest of 0.6 keeps its first 0.2 and a breath syllable
            // follows. A rest of 0.45 would keep only 0.05, so all of it becomes breath.
            if (d - b > kBreathMargin) {
                out.push_back(MakeBreath(t - b, t));
            } else if (d > breath_threshold_) {
                TurnIntoBreath(*out.back(), t - d, t);
            }
            return;
        }
        const double head_start = out.front()->StartTime();
        // For the first fragment the room is its lead-in. Later ones have the gap to the previous
        // fragment, up to 0.8 s; after a crossfade that is negative and leaves no room.
        const double gap = previous == nullptr ? fragment.start - head_start
                                               : std::min(QuantifiedScore::kLeadIn, GapAfter(fragment, previous));
        if (gap - b > kBreathMargin) {
            out.push_back(MakeBreath(fragment.start - b, fragment.start));
            if (previous != nullptr) {
                LOG(INFO) << "Breath start time 2 " << fragment.start - b;
            }
        } else if (gap > breath_threshold_ && out.back()->IsSilenceOrBreath()) {
            // The lead-in of the first fragment can begin before the content start: with a head
            // offset of 0.2 it starts near -0.6, and the breath is then timed from 0.
            TurnIntoBreath(*out.back(), previous == nullptr ? std::max(0.0, head_start) : fragment.start - gap,
                           fragment.start);
        }
    }

    static void AddNote(const QuantifiedNote& q, double t, SyllableFeature& syllable) {
        // A rest adds one phone and a sung note three. A slur adds none, since it goes on singing
        // the phones of the note before it, yet it still gets its own note entry for its pitch.
        if (q.IsRest()) {
            syllable.phone_ids.push_back(SyllableFeature::kSilencePhone);
        } else if (!q.IsSlur()) {
            const PhoneIds ids = NotePhoneIds(q);
            syllable.phone_ids.insert(syllable.phone_ids.end(), ids.begin(), ids.end());
        }
        auto note = std::make_shared<NoteFeature>(SecondsToFrameRound(t), q.pitch);
        note->lyric = q.lyric().toStdString();
        note->rap_start = q.rap_start;
        note->rap_end = q.rap_end;
        note->tone = q.tone;
        note->left_pitch = q.left_pitch;
        note->right_pitch = q.right_pitch;
        syllable.notes.push_back(note);
    }

    // A syllable may not start its rap before the one before it has ended.
    static void ChainRapTimes(const std::vector<std::shared_ptr<SyllableFeature>>& syllables) {
        for (std::size_t k = 0; k + 1 < syllables.size(); ++k) {
            const SyllableFeature& a = *syllables[k];
            if (a.IsSilence()) {
                continue;
            }
            // Breath ends come from sums in double, note starts from sums in float, so a start can
            // fall slightly before the breath's end. The closing silence starts out with a rap
            // time of 0 and is moved up too.
            NoteFeature& next = *syllables[k + 1]->notes.front();
            const float end = a.notes.front()->rap_end;
            LOG(INFO) << "before end time " << end << ", current_start_time " << next.rap_start;
            if (end > next.rap_start) {
                next.rap_start = end;
            }
        }
    }

    const QuantifiedScore& score_;
    const double breath_threshold_;
};

// One note at pitch 0 with one phone, so code reading the first note of a silence or breath
// syllable finds one.
std::shared_ptr<SyllableFeature> MakeSingleNoteSyllable(int start_frame, int phone_id) {
    auto syllable = MakeSyllableFeature();
    syllable->notes.push_back(std::make_shared<NoteFeature>(start_frame, 0));
    syllable->phone_ids.push_back(phone_id);
    return syllable;
}

}  // namespace

QuantifiedFragmentList SplitQuantifiedScore(const std::shared_ptr<QuantifiedScore>& score) {
    return BuildQuantifiedFragments(GroupScoreAtLongRests(score));
}

std::vector<std::shared_ptr<QuantifiedScore>> GroupScoreAtLongRests(const std::shared_ptr<QuantifiedScore>& score) {
    std::vector<std::shared_ptr<QuantifiedScore>> groups;
    if (score == nullptr) {
        return groups;
    }
    // Runs along as the start of the next syllable, dropped rests included. With a head offset of
    // 1.0, a 2 s syllable, a 1.5 s rest and another syllable, the groups start at 1.0 and 4.5.
    double x = score->head_offset;
    for (std::size_t k = 0; k < score->syllables.size(); ++k) {
        const auto& s = score->syllables[k];
        if (groups.empty()) {
            groups.push_back(MakeGroup(x));
        }
        const double duration = s->Duration();
        x += duration;
        if (s->IsRest() && duration > kLongRest) {
            // A long rest at the very end opens no further group. One at the start, or two in a
            // row, leaves an empty group, which BuildQuantifiedFragments skips.
            if (k + 1 < score->syllables.size()) {
                groups.push_back(MakeGroup(x));
            }
        } else {
            // Shorter rests stay in the group, where the cutter can use them as cut points.
            groups.back()->syllables.push_back(s);
        }
    }
    return groups;
}

// Three cases: a single syllable is taken as it is, a group under 6.2 s becomes one fragment, and
// a longer one goes to the cutter, which may append more fragments behind the one added here.
QuantifiedFragmentList BuildQuantifiedFragments(const std::vector<std::shared_ptr<QuantifiedScore>>& groups) {
    QuantifiedFragmentList result;
    for (const auto& group : groups) {
        const SyllableList& syllables = group->syllables;
        const std::size_t n = syllables.size();
        if (n == 0) {
            continue;
        }
        result.push_back(MakeQuantifiedFragment());
        QuantifiedFragment& fragment = *result.back();
        if (n == 1) {
            fragment.syllables.push_back(syllables[0]);
            fragment.start = group->head_offset;
        } else if (group->Duration() < kCutLength) {
            for (std::size_t i = 0; i < n; ++i) {
                const bool edge = i == 0 || i + 1 == n;
                if ((edge && syllables[i]->IsRest()) || fragment.syllables.size() >= kMaxSyllablesPerFragment) {
                    continue;
                }
                fragment.syllables.push_back(syllables[i]);
            }
            fragment.start = group->head_offset;
        } else {
            LongGroupCutter(*group, result).Cut();
        }
    }
    // A cut right before a group's end can leave a fragment that sings nothing.
    result.erase(std::remove_if(result.begin(), result.end(),
                                [](const auto& fragment) { return fragment->syllables.empty(); }),
                 result.end());
    return result;
}

FragmentFeatureList BuildFragmentFeatures(const std::shared_ptr<QuantifiedScore>& score,
                                          const QuantifiedFragmentList& fragments) {
    FragmentFeatureList features;
    if (score == nullptr) {
        return features;
    }
    FeatureBuilder builder(*score);
    const QuantifiedFragment* previous = nullptr;
    // Fragments must come in time order, since each is measured against the one before it.
    // Building also writes to them: lead_in is set and the curves are sliced and handed on.
    for (const auto& fragment : fragments) {
        features.push_back(builder.Build(*fragment, previous));
        previous = fragment.get();
    }
    return features;
}

std::shared_ptr<SyllableFeature> MakeSilenceSyllable(int start_frame) {
    return MakeSingleNoteSyllable(start_frame, SyllableFeature::kSilencePhone);
}

std::shared_ptr<SyllableFeature> MakeBreathSyllable(int start_frame) {
    return MakeSingleNoteSyllable(start_frame, SyllableFeature::kBreathPhone);
}

}  // namespace quorvel
