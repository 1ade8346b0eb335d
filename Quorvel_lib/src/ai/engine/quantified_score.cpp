/*
 * Sums the syllable lengths afresh on each call, so the score's end follows later edits, and looks
 * up curves only when a container is set.
 */
#include "ai/engine/quantified_score.h"

namespace quorvel {

double QuantifiedScore::Duration() const {
    double sum = 0.0;
    for (const auto& syllable : syllables) {
        sum += syllable->Duration();
    }
    return sum;
}

const QList<float>* QuantifiedScore::Curve(int type) const {
    return curves != nullptr ? curves->GetCurve(type) : nullptr;
}

std::shared_ptr<QuantifiedScore> MakeQuantifiedScore() {
    return std::make_shared<QuantifiedScore>();
}

}  // namespace quorvel
