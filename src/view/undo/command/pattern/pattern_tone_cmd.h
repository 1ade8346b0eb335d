#pragma once

#include "view/undo/command/pattern/pattern_value_cmd.h"
#include "works/bean/audio_pattern.h"

namespace quorvel {

// Shifts an audio pattern by semitones; the builder names the step.
class PatternToneCmd : public PatternValueCmd<float, AudioPattern> {
public:
    PatternToneCmd(TrackStateInterface* controller, std::shared_ptr<AudioPattern> pattern)
        : PatternValueCmd(controller, std::move(pattern), nullptr) {}

protected:
    void Apply(const float& semitones) override;
};

}  // namespace quorvel
