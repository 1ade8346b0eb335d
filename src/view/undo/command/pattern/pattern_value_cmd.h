#pragma once

#include "view/undo/command/track_view_value_cmd.h"
#include "works/bean/pattern.h"

namespace quorvel {

// A setting of one pattern from the track view. These change no rendered sound
// by themselves, so they stop nothing.
template <typename Value, typename PatternType = Pattern>
class PatternValueCmd : public TrackViewValueCmd<Value, PatternType> {
public:
    const std::shared_ptr<PatternType>& pattern() const { return this->target(); }

protected:
    PatternValueCmd(TrackStateInterface* controller, std::shared_ptr<PatternType> pattern, QUndoCommand* parent)
        : TrackViewValueCmd<Value, PatternType>(controller, std::move(pattern), parent, false, false) {}
};

}  // namespace quorvel
