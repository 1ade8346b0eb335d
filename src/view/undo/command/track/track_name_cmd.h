/*
 * Declares the undoable rename of a track; the step's text is fixed and does not show the new
 * name.
 */
#pragma once

#include <QString>

#include "view/undo/command/track/track_value_cmd.h"

namespace quorvel {

// The track's name.
class TrackNameCmd : public TrackValueCmd<QString> {
public:
    TrackNameCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, QUndoCommand* parent = nullptr);

protected:
    void Apply(const QString& value) override;
};

}  // namespace quorvel
