#pragma once

#include "view/undo/command/pattern/pattern_value_cmd.h"

namespace quorvel {

// Mutes or unmutes one pattern in the engine.
class PatternMuteCmd : public PatternValueCmd<bool> {
public:
    PatternMuteCmd(TrackStateInterface* controller, std::shared_ptr<Pattern> pattern, QUndoCommand* parent = nullptr)
        : PatternValueCmd(controller, std::move(pattern), parent) {}

protected:
    void Apply(const bool& mute) override;
};

}  // namespace quorvel
