#pragma once

#include <memory>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"

namespace quorvel {

// The edit bracket of a control lane: Begin snapshots the lane's list into a new
// command (dropping one that was never committed), Commit snapshots it again and
// hands the command to the undo stack, unless the list is as it was.
template <typename Command, void (*Capture)(Command*, bool)>
class LaneEdit {
public:
    void Begin() {
        pending_ = std::make_unique<Command>();
        Capture(pending_.get(), true);
    }
    void Commit() {
        if (pending_ == nullptr) {
            return;
        }
        Capture(pending_.get(), false);
        if (pending_->Unchanged()) {
            pending_.reset();
            return;
        }
        emit Singleton<UndoModuleService>::Instance()->PushCommand(pending_.release());
    }

private:
    std::unique_ptr<Command> pending_;
};

}  // namespace quorvel
