#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "ai/engine/quantified_syllable.h"
#include "works/bean/curve_container.h"

namespace quorvel {

class QuantifiedScore;

// A run of a score's syllables (shared with the score) that is rendered in one
// call, with its timing, fades and its slice of the score's curves.
class QuantifiedFragment {
public:
    double LeadInStart() const { return start - lead_in; }
    // A trailing rest only pads the fragment; it is not sung.
    double EndTimeWithoutTrailingRest() const;
    double EndTime() const;
    // Stored as given; the fragment feature caps them.
    void SetFadeIn(double fade_start, double fade_end);
    void SetFadeOut(double fade_start, double fade_end);
    // count values of each of the score's curves from index on; positions past the
    // score's curves stay unset (-1).
    void SliceCurves(const QuantifiedScore& score, int index, int count);
    std::shared_ptr<CurveContainer> TakeCurves() { return std::move(curves); }
    // Lyrics of the syllables (a syllable's pronouncing where its lyric is empty).
    // A fragment ending in a fade-out leaves out its last two syllables: they are
    // sung again, and named, by the next fragment.
    QString Text(bool has_fade_out) const;

    std::vector<std::shared_ptr<QuantifiedSyllable>> syllables;
    double start = 0.0;
    double lead_in = 0.0;
    double fade_in_start = 0.0;
    double fade_in_end = 0.0;
    double fade_out_start = 0.0;
    double fade_out_end = 0.0;
    std::shared_ptr<CurveContainer> curves;
};

std::shared_ptr<QuantifiedFragment> MakeQuantifiedFragment();

}  // namespace quorvel
