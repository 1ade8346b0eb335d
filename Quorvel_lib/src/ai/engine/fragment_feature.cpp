/*
 * Derives a fragment's time span, frame count and rap text from its syllable list on each call, so
 * they follow changes to that list. The span reads only the first and last syllables, which must
 * therefore be in time order.
 */
#include "ai/engine/fragment_feature.h"

#include <cmath>

namespace quorvel {
namespace {

void ApplyFade(double start, double end, double& stored_start, double& stored_end) {
    // Written as a negation so that NaN is refused too, leaving the stored fade as it was.
    if (!(start < end)) {
        return;
    }
    stored_start = start;
    // A fade from 1.0 to 1.2 is stored as 1.0 to about 1.05.
    stored_end = end - start > FragmentFeature::kMaxFade ? start + FragmentFeature::kMaxFade : end;
}

}  // namespace

double FragmentFeature::StartTime() const {
    return syllables.empty() ? 0.0 : syllables.front()->StartTime();
}

double FragmentFeature::EndTime() const {
    return syllables.empty() ? 0.0 : syllables.back()->StartTime() + kTail;
}

int FragmentFeature::FrameCount() const {
    // A span from 1.0 to 2.5 gives 300 + 1 = 301 frames; without syllables the result is 1.
    return static_cast<int>(std::round((EndTime() - StartTime()) * kFramesPerSecond)) + 1;
}

const QList<float>* FragmentFeature::Curve(int type) const {
    return curves != nullptr ? curves->GetCurve(type) : nullptr;
}

std::string FragmentFeature::RapText() const {
    std::string text;
    for (const auto& syllable : syllables) {
        if (!syllable->notes.empty()) {
            text += syllable->notes.front()->lyric;
        }
    }
    return text;
}

void FragmentFeature::SetFadeIn(double start, double end) {
    ApplyFade(start, end, fade_in_start_, fade_in_end_);
}

void FragmentFeature::SetFadeOut(double start, double end) {
    ApplyFade(start, end, fade_out_start_, fade_out_end_);
}

std::shared_ptr<SyllableFeature> FragmentFeature::LastSyllable() const {
    return syllables.empty() ? nullptr : syllables.back();
}

void RegisterFragmentFeatureMetaTypes() {
    qRegisterMetaType<FragmentFeature>("quorvel::FragmentFeature");
    qRegisterMetaType<std::shared_ptr<FragmentFeature>>("std::shared_ptr<quorvel::FragmentFeature>");
}

}  // namespace quorvel
