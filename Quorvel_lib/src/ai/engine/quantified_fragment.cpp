#include "ai/engine/quantified_fragment.h"

#include <algorithm>

#include "ai/engine/quantified_score.h"

namespace quorvel {

double QuantifiedFragment::EndTimeWithoutTrailingRest() const {
    double end = start;
    for (const auto& syllable : syllables) {
        end += syllable->Duration();
    }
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
    curves = std::make_shared<CurveContainer>(std::max(0, count));
    for (int type = 0; type < CurveContainer::kCurveCount; ++type) {
        const QList<float>* source = score.Curve(type);
        if (source == nullptr || index < 0 || index >= source->size()) {
            continue;
        }
        const qsizetype copied = std::min<qsizetype>(count, source->size() - index);
        std::copy_n(source->cbegin() + index, copied, curves->GetCurve(type)->begin());
    }
}

QString QuantifiedFragment::Text(bool has_fade_out) const {
    std::size_t used = syllables.size();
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
