/*
 * Turns the notes of a singing pattern into a gapless score in seconds. The builder converts the
 * ticks of every note once, finds the first singable note in the play window, walks on from it
 * while filling gaps or turning them into rests, and groups the result into syllables. Rap times
 * and curves come last because both depend on the final syllable lengths. Positions are compared
 * with the play window in ticks, while lengths and gaps are judged in seconds.
 */
#include "ai/engine/score_util.h"

#include <glog/logging.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "works/bean/note.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/tone.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Notes shorter than this cannot be sung and are dropped.
constexpr double kMinNoteLength = 0.045;
// A gap becomes a rest only when it is longer than this and the onsets lie far
// enough apart; smaller gaps are sung through by the note before them.
constexpr double kMinRestGap = 0.105;
constexpr double kMinRestOnsetDistance = 0.3;
constexpr double kMaxConsonant = 0.755;
constexpr double kMaxSyllableLength = 6.1;
constexpr double kSampleStep = 0.005;

// The fraction of the key is cut off before the conversion: 69 and 69.9 both give 440 Hz, and 60
// gives about 261.6 Hz. A negative key stays the -1 that marks an unset pitch.
float KeyToHz(float key) {
    if (key < 0.0f) {
        return -1.0f;
    }
    const int whole = static_cast<int>(key);
    return 440.0f * std::pow(2.0f, static_cast<float>(whole - 69) / 12.0f);
}

// Start and end seconds of every note, converted once.
struct NoteTimes {
    double start = 0.0;
    double end = 0.0;
    double Length() const { return end - start; }
};

// Works on one pattern for the length of one Build call; it holds references to the work, the
// pattern and its note list, so all three must outlive it.
class ScoreBuilder {
public:
    ScoreBuilder(const Work& work, const SingPattern& pattern)
        : work_(work), pattern_(pattern), notes_(pattern.notes()) {
        times_.reserve(notes_.size());
        for (const auto& note : notes_) {
            // Note starts count from the pattern's content start, so real_pos is added before the
            // tempo lookup. Both ends are converted separately, since the tempo may change within
            // a note.
            const int start = pattern.real_pos() + note->start();
            times_.push_back({work.TickToTime(start), work.TickToTime(start + note->width())});
        }
        // The play window is kept in the pattern's own ticks, the same base as note.start(), so
        // the two can be compared without real_pos.
        const int play_start = pattern.play_pos();
        play_end_ = play_start + pattern.play_dur();
        const std::shared_ptr<Tone> tone = work.ToneAt(pattern.real_pos() + play_start);
        // The tone is read once, at the start of the audible part; a tone with the text "-" counts
        // as no key.
        has_key_ = tone != nullptr && tone->text() != QStringLiteral("-");
        use_rap_pitch_ = pattern.rap_type() == SingPattern::kRapRhythm && has_key_;
    }

    std::shared_ptr<QuantifiedScore> Build() {
        const double content_start = work_.TickToTime(pattern_.real_pos());
        auto score = MakeQuantifiedScore();
        // These fields are filled before the search for a first note, so a score returned without
        // syllables still carries its ids, position and rap flags.
        score->pattern_id = pattern_.id;
        score->font_ids = {pattern_.SingerAltFont2(), pattern_.SingerMethodFont(), pattern_.EmptyFontId(),
                           pattern_.SingerAltFont1(), pattern_.SingerAltFont4()};
        score->pattern_start = content_start;
        score->real_pos = pattern_.real_pos();
        score->real_dur = pattern_.real_dur();
        score->is_rap = pattern_.rap_type() != SingPattern::kNotRap;
        score->using_note_pitch = (pattern_.rap_type() == SingPattern::kRapRhythm && has_key_) ||
                                  pattern_.rap_type() == SingPattern::kRapFree;

        const int first = FindFirstNote();
        if (first < 0) {
            LOG(INFO) << "Quantified score is empty";
            return score;
        }
        // From here on times count from the content start, no longer from the project start.
        score->head_offset = times_[first].start - content_start;

        GroupIntoSyllables(MainPass(first), *score);
        if (score->syllables.empty()) {
            LOG(INFO) << "Quantified score is empty";
            return nullptr;
        }
        // The main pass adds a rest before it looks at the next note. When that note starts after
        // the play window the walk ends, and the rest is left over at the back.
        if (score->syllables.back()->IsRest()) {
            score->syllables.pop_back();
        }
        if (score->is_rap) {
            SetRapTimes(*score);
        }
        // EndTime depends on the syllable durations, so sampling has to wait until the closing
        // rest is gone; otherwise the curves would run past the end of the score.
        score->SetCurves(pattern_.ResampleCurves(work_, score->StartTime(), score->EndTime(), kSampleStep));
        return score;
    }

private:
    // Returns the index of the first note that has text, is no slur and overlaps the play window
    // by at least one tick, or -1. A note that began before the window but reaches into it
    // qualifies.
    int FindFirstNote() const {
        for (int i = 0; i < notes_.size(); ++i) {
            const Note& note = *notes_[i];
            if (!note.IsValid()) {
                continue;
            }
            // A too short note is passed over when its slur cannot lengthen it enough.
            if (times_[i].Length() < kMinNoteLength && i + 1 < notes_.size() && notes_[i + 1]->IsSlur() &&
                times_[i + 1].end - times_[i].start < kMinNoteLength) {
                continue;
            }
            if (note.IsTextEmpty() || note.IsSlur()) {
                continue;
            }
            // The overlap of note and window is [a, b); a note ending exactly where the window
            // begins gives a == b and is passed over.
            const int a = std::max(pattern_.play_pos(), note.start());
            const int b = std::min(note.NoteEndTick(), play_end_);
            if (a < b) {
                return i;
            }
        }
        return -1;
    }

    // The next note that can follow `after`, which ends at `end`; -1 when none.
    int NextUsableNote(int after, double end) const {
        for (int i = after + 1; i < notes_.size(); ++i) {
            const Note& note = *notes_[i];
            // Slurs are accepted here. Notes starting before the current one ends are skipped,
            // which is how overlaps are removed after the first step.
            if (note.IsTextEmpty() || !note.IsValid() || times_[i].Length() < kMinNoteLength ||
                times_[i].start < end) {
                continue;
            }
            return i;
        }
        return -1;
    }

    // Each note's length is settled together with its successor, so every gap is either added to
    // the note before it or becomes a rest, and the durations add up without holes.
    std::vector<std::shared_ptr<QuantifiedNote>> MainPass(int first) const {
        std::vector<std::shared_ptr<QuantifiedNote>> quantified;
        double last_end = -1.0;
        double last_duration = 0.0;
        int i = first;
        while (i >= 0 && i < notes_.size()) {
            const Note& note = *notes_[i];
            const double o = times_[i].start;
            const double u = times_[i].end;
            // Notes reached through NextUsableNote already meet this check and the two below. They
            // matter for the first note and for those reached by stepping one index on.
            if (!note.IsValid()) {
                ++i;
                continue;
            }
            if (note.start() > play_end_) {
                break;
            }
            if (std::abs(o - u) < kEpsilon) {
                LOG(INFO) << "Zero length note " << o;
                last_end = u;
                ++i;
                continue;
            }
            if (o < last_end - kEpsilon) {
                LOG(INFO) << "Intersect note " << o;
                last_end = u;
                ++i;
                continue;
            }
            last_end = u;
            const double consonant = ConsonantOf(note, o, last_duration);
            const double breath = BreathOf(note, o);
            const int next = NextUsableNote(i, u);
            if (next < 0) {
                // The last note has no successor to stretch towards, so it keeps its own length
                // and is dropped when that is too short.
                if (u - o >= kMinNoteLength) {
                    quantified.push_back(MakeQuantifiedNote(note, u - o, consonant, breath, use_rap_pitch_));
                }
                break;
            }
            const double v = times_[next].start;
            // A slur must follow its note directly, so a gap of any size is sung through instead
            // of becoming a rest that would part the two.
            if (notes_[next]->IsSlur()) {
                // Take a note from 0 to 0.25 s. If the next starts at 0.36, the gap of 0.11 and
                // the distance of 0.36 both pass, giving a 0.25 note and a 0.11 rest. If it starts
                // at 0.34, the gap is only 0.09 and the note lasts 0.34.
                quantified.push_back(MakeQuantifiedNote(note, v - o, consonant, breath, use_rap_pitch_));
            } else if (v - u > kMinRestGap && v - o > kMinRestOnsetDistance) {
                quantified.push_back(MakeQuantifiedNote(note, u - o, consonant, breath, use_rap_pitch_));
                quantified.push_back(MakeRestNote(0, v - u, QString()));
            } else {
                quantified.push_back(MakeQuantifiedNote(note, v - o, consonant, breath, use_rap_pitch_));
            }
            // After a rest this is the length of the rest, so the next consonant is limited by the
            // silence it reaches into.
            last_duration = quantified.back()->duration;
            i = next;
        }
        return quantified;
    }

    // Only the user's consonant counts here; it may take neither more than
    // kMaxConsonant nor the whole of the note sung before it.
    double ConsonantOf(const Note& note, double start, double last_duration) const {
        const int length = note.user_consonant_len();
        if (length <= 0) {
            return 0.0;
        }
        // The length in ticks is measured backwards from the note's start, through the tempo in
        // force there.
        double x = start - work_.TickToTime(pattern_.real_pos() + note.start() - length);
        x = std::min(kMaxConsonant, x);
        // At least kMinNoteLength of the previous entry has to remain: after 0.2 s the consonant
        // gets at most 0.155 s. A shorter predecessor makes this negative, which the final max
        // turns into 0.
        if (last_duration > 0.0) {
            x = std::min(last_duration - kMinNoteLength, x);
        }
        return std::max(0.0, x);
    }

    // No upper limit is applied here; whether the breath fits is decided when the fragment
    // features are built, where the silence before the syllable is known.
    double BreathOf(const Note& note, double start) const {
        const int length = note.SpLen();
        if (length <= 0) {
            return 0.0;
        }
        return start - work_.TickToTime(pattern_.real_pos() + note.start() - length);
    }

    // Time cut from an overlong syllable is carried to what follows, so later onsets stay in
    // place. A 7.0 s syllable is cut to 6.1 and 0.9 is carried: a following rest grows by 0.9,
    // while before a sung note a separate 0.9 rest goes in. After the last syllable the carry is
    // dropped.
    static void GroupIntoSyllables(const std::vector<std::shared_ptr<QuantifiedNote>>& notes,
                                   QuantifiedScore& score) {
        bool has_carry = false;
        double carry = 0.0;
        std::size_t i = 0;
        while (i < notes.size()) {
            auto syllable = std::make_shared<QuantifiedSyllable>();
            const std::shared_ptr<QuantifiedNote>& first = notes[i];
            if (has_carry) {
                // A remainder under 0.045 s is too short for a rest of its own and lengthens the
                // next note. This happens before that syllable is measured, so the limit still
                // holds for it.
                if (carry < kMinNoteLength || first->IsRest()) {
                    first->duration += carry;
                } else {
                    auto rest = std::make_shared<QuantifiedSyllable>();
                    rest->notes.push_back(MakeRestNote(0, carry, QString()));
                    score.syllables.push_back(rest);
                }
                has_carry = false;
            }
            syllable->notes.push_back(first);
            for (++i; i < notes.size() && notes[i]->IsSlur(); ++i) {
                syllable->notes.push_back(notes[i]);
            }
            const double duration = syllable->Duration();
            // Rests may be of any length; only sung syllables are cut.
            if (!syllable->IsRest() && duration > kMaxSyllableLength) {
                CutSyllable(*syllable);
                carry = duration - kMaxSyllableLength;
                has_carry = true;
            }
            score.syllables.push_back(syllable);
        }
    }

    // Keeps the notes up to the one that passes kMaxSyllableLength and shortens
    // that one so the syllable lasts exactly that long.
    static void CutSyllable(QuantifiedSyllable& syllable) {
        // Expects a syllable longer than the limit. Notes of 3, 2, 2 and 1 s reach 7 at the third,
        // so the fourth is dropped and the third loses 0.9, leaving 1.1 s.
        double sum = 0.0;
        std::size_t kept = 0;
        while (kept < syllable.notes.size() && sum <= kMaxSyllableLength) {
            sum += syllable.notes[kept]->duration;
            ++kept;
        }
        syllable.notes.resize(kept);
        syllable.notes.back()->duration -= sum - kMaxSyllableLength;
    }

    // Lays the syllables end to end from the head offset. Only the first note of each gets the
    // times, and they cover its slurs too. Rests are counted as well, or later syllables would
    // start too early.
    static void SetRapTimes(QuantifiedScore& score) {
        float t = static_cast<float>(score.head_offset);
        for (const auto& syllable : score.syllables) {
            QuantifiedNote& first = *syllable->FirstNote();
            first.rap_start = t;
            t += static_cast<float>(syllable->Duration());
            first.rap_end = t;
        }
    }

    const Work& work_;
    const SingPattern& pattern_;
    const QList<std::shared_ptr<Note>>& notes_;
    // Parallel to notes_: entry i belongs to note i, so the list must not change while the builder
    // is in use.
    std::vector<NoteTimes> times_;
    int play_end_ = 0;
    bool has_key_ = false;
    bool use_rap_pitch_ = false;
};

}  // namespace

std::shared_ptr<QuantifiedScore> BuildQuantifiedScore(const std::shared_ptr<Work>& work,
                                                      const std::shared_ptr<Pattern>& pattern) {
    // The cast gives null both for a null pattern and for one of another kind, so one check covers
    // both.
    const auto sing_pattern = std::dynamic_pointer_cast<SingPattern>(pattern);
    if (work == nullptr || sing_pattern == nullptr) {
        return nullptr;
    }
    return ScoreBuilder(*work, *sing_pattern).Build();
}

std::shared_ptr<QuantifiedNote> MakeQuantifiedNote(const Note& note, double duration, double consonant_length,
                                                   double breath_length, bool use_rap_pitch) {
    // The constructor limits either pitch to kMaxPitch. The rap times keep their defaults here and
    // are set once the syllables are final.
    auto quantified = std::make_shared<QuantifiedNote>(use_rap_pitch ? note.rap_base_pitch() : note.key_index(),
                                                       duration, note.GetLyric(), note.pronouncing());
    quantified->set_consonant_length(consonant_length);
    quantified->set_breath_length(breath_length);
    quantified->set_source_note(note.identity());
    quantified->tone = note.tone();
    quantified->left_pitch = KeyToHz(note.left_pitch);
    quantified->right_pitch = KeyToHz(note.right_pitch);
    return quantified;
}

// The result only counts as a rest while the lyric is empty, since IsRest goes by the texts and
// not by the pitch.
std::shared_ptr<QuantifiedNote> MakeRestNote(int pitch, double duration, const QString& lyric) {
    return std::make_shared<QuantifiedNote>(pitch, duration, lyric, QString());
}

}  // namespace quorvel
