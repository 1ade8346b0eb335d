/*
 * Answers a syllable's start time and kind from its first note and first phone id, either of which
 * may be absent.
 */
#include "ai/engine/syllable_feature.h"

namespace quorvel {

double SyllableFeature::StartTime() const {
    return notes.empty() ? 0.0 : notes.front()->StartTime();
}

bool SyllableFeature::IsSilenceOrBreath() const {
    // With no phone ids this is 0, so such a syllable counts as neither silence nor breath.
    const int first = FirstPhoneId();
    return first == kSilencePhone || first == kBreathPhone;
}

void SyllableFeature::SetFirstPhoneId(int id) {
    if (phone_ids.empty()) {
        phone_ids.push_back(id);
    } else {
        phone_ids.front() = id;
    }
}

std::shared_ptr<SyllableFeature> MakeSyllableFeature() {
    return std::make_shared<SyllableFeature>();
}

}  // namespace quorvel
