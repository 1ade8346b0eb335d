#pragma once

#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

class TrackStateInterface;

// Moves a track to another row. The mixdown order changes with it, so playback
// pauses and renders stop.
class TrackIndexCmd : public QvUndoCmd {
public:
    explicit TrackIndexCmd(TrackStateInterface* controller);

    void undo() override;
    void redo() override;

    void SetFromIndex(int from) { from_ = from; }
    void SetToIndex(int to) { to_ = to; }

private:
    void Move(int from, int to);

    TrackStateInterface* controller_;
    int from_ = 0;
    int to_ = 0;
};

}  // namespace quorvel
