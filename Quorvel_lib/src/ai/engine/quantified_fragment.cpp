/*
 * Computes where a fragment ends, cuts its share out of the score's curves and joins its lyrics
 * into one text. End times are summed from the syllables on each call, so they follow later
 * changes to the list or to start. SliceCurves replaces whatever curves the fragment held before.
 */
#include "ai/engine/quantified_fragment.h"

#include <algorithm>

#include "ai/engine/quantified_score.h"
#include "works/bean/unset_curve.h"

namespace quorvel {

double QuantifiedFragment::EndTimeWithoutTrailingRest() const {
    double end = start;
    for (const auto& syllable : syllables) {
        end += syllable->Duration();
    }
    // Only one closing rest is taken off; without syllables the end equals start.
    if (!syllables.empty() && syllables.back()->IsRest()) {
        end -= syllables.back()->Duration();
    }
    return end;
}

double QuantifiedFragment::EndTime() const {
    return EndTimeWithoutTrailingRest() + QuantifiedScore::kTail;
}

void QuantifiedFragment::SetFadeIn(double fade_start, double fade_end) {
    fade_in_start = fade_start;
    fade_in_end = fade_end;
}

void QuantifiedFragment::SetFadeOut(double fade_start, double fade_end) {
    fade_out_start = fade_start;
    fade_out_end = fade_end;
}

void QuantifiedFragment::SliceCurves(const QuantifiedScore& score, int index, int count) {
    // A negative count would otherwise reach the reserve and resize calls below.
    count = std::max(0, count);
    curves = std::make_shared<CurveContainer>(count);
    for (int type = 0; type < CurveContainer::kCurveCount; ++type) {
        const QList<float>* source = score.Curve(type);
        // A curve nobody drew reads -1 as the slice's own do: it stays without
        // storage, which every fragment of a long song would otherwise hold.
        if (source == nullptr || index < 0 || index >= source->size() || unset_curve::IsUnset(*source)) {
            continue;
        }
        // With 1000 source values, index 990 and count 50, 10 values are copied and the resize
        // fills the other 40 with -1, so a stored slice has exactly count entries.
        const qsizetype copied = std::min<qsizetype>(count, source->size() - index);
        QList<float> values;
        values.reserve(count);
        values.append(source->cbegin() + index, source->cbegin() + index + copied);
        values.resize(count, CurveContainer::kUnset);
        *curves->GetCurve(type) = std::move(values);
    }
}

QString QuantifiedFragment::Text(bool has_fade_out) const {
    std::size_t used = syllables.size();
    // Fragments of one or two syllables keep their whole text even when they fade out.
    if (has_fade_out && used > 2) {
        used -= 2;
    }
    QString text;
    for (std::size_t i = 0; i < used; ++i) {
        if (syllables[i]->notes.empty()) {
            continue;
        }
        const QuantifiedNote& first = *syllables[i]->FirstNote();
        text += first.lyric().isEmpty() ? first.pronouncing() : first.lyric();
    }
    return text;
}

std::shared_ptr<QuantifiedFragment> MakeQuantifiedFragment() {
    return std::make_shared<QuantifiedFragment>();
}

}  // namespace quorvel
