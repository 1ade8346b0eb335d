#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/engine/note_feature.h"

namespace quorvel {

// One syllable of a fragment feature: a sung syllable (three phone ids per sung
// note), or a silence (phone id 3) or breath (phone id 4) with a single note.
class SyllableFeature {
public:
    static constexpr int kSilencePhone = 3;
    static constexpr int kBreathPhone = 4;

    // Seconds of the first note's start; 0 for a syllable without notes.
    double StartTime() const;
    bool IsSilence() const { return FirstPhoneId() == kSilencePhone; }
    bool IsSilenceOrBreath() const;
    // A silence becomes a breath by taking phone id 4.
    void SetFirstPhoneId(int id);

    std::vector<std::shared_ptr<NoteFeature>> notes;
    std::vector<int> phone_ids;
    int consonant_frames = 0;
    // Identity of the model note the syllable was sung from (0 for silences,
    // breaths and rests); the work's per-note caches are keyed by it.
    std::int64_t source_note = 0;

private:
    int FirstPhoneId() const { return phone_ids.empty() ? 0 : phone_ids.front(); }
};

std::shared_ptr<SyllableFeature> MakeSyllableFeature();

}  // namespace quorvel
