#pragma once

#include <QString>

#include "view/undo/command/track/track_value_cmd.h"

namespace quorvel {

// The track's colour, "#RRGGBB"; its pattern items take it too.
class TrackColorCmd : public TrackValueCmd<QString> {
public:
    TrackColorCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, QUndoCommand* parent = nullptr);

protected:
    void Apply(const QString& value) override;
};

}  // namespace quorvel
