#pragma once

#include <memory>

#include "view/undo/command/track_state_interface.h"
#include "view/undo/command/value_undo_cmd.h"
#include "works/bean/pattern.h"

namespace quorvel {

// A setting of one pattern from the track view. These change no rendered sound
// by themselves, so they stop nothing.
template <typename Value, typename PatternType = Pattern>
class PatternValueCmd : public ValueUndoCmd<Value> {
public:
    TrackStateInterface* controller() const { return controller_; }
    const std::shared_ptr<PatternType>& pattern() const { return pattern_; }

protected:
    PatternValueCmd(TrackStateInterface* controller, std::shared_ptr<PatternType> pattern, QUndoCommand* parent)
        : ValueUndoCmd<Value>(parent, false, false), controller_(controller), pattern_(std::move(pattern)) {}

    void RepaintScene() const {
        if (controller_ != nullptr) {
            controller_->RepaintScene();
        }
    }

private:
    TrackStateInterface* controller_;
    std::shared_ptr<PatternType> pattern_;
};

}  // namespace quorvel
