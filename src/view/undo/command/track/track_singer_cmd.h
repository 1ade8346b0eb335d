#pragma once

#include <QString>

#include "view/undo/command/track/track_value_cmd.h"

namespace quorvel {

// The singer of a singing track and of all its patterns: what was rendered is
// stale, so playback pauses and renders stop.
class TrackSingerCmd : public TrackValueCmd<QString> {
public:
    TrackSingerCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, QUndoCommand* parent = nullptr);

protected:
    void Apply(const QString& value) override;
};

}  // namespace quorvel
