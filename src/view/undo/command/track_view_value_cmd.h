#pragma once

#include <memory>

#include "view/undo/command/track_state_interface.h"
#include "view/undo/command/value_undo_cmd.h"

namespace quorvel {

// A setting of one object of the track view, a track or a pattern: the command
// keeps the object and the track view's controller, which it tells.
template <typename Value, typename Target>
class TrackViewValueCmd : public ValueUndoCmd<Value> {
public:
    TrackStateInterface* controller() const { return controller_; }

protected:
    TrackViewValueCmd(TrackStateInterface* controller, std::shared_ptr<Target> target, QUndoCommand* parent,
                      bool need_reset_ai, bool need_reset_play)
        : ValueUndoCmd<Value>(parent, need_reset_ai, need_reset_play),
          controller_(controller),
          target_(std::move(target)) {}

    const std::shared_ptr<Target>& target() const { return target_; }
    void RepaintScene() const {
        if (controller_ != nullptr) {
            controller_->RepaintScene();
        }
    }

private:
    TrackStateInterface* controller_;
    std::shared_ptr<Target> target_;
};

}  // namespace quorvel
