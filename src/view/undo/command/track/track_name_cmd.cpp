/*
 * Writes a track's old or new name and has the header re-read it; unlike a colour change, it asks
 * for no scene repaint.
 */
#include "view/undo/command/track/track_name_cmd.h"

namespace quorvel {

TrackNameCmd::TrackNameCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, QUndoCommand* parent)
    : TrackValueCmd(controller, std::move(track), parent) {
    setText(QStringLiteral("修改轨道名称"));
}

void TrackNameCmd::Apply(const QString& value) {
    if (track() != nullptr) {
        track()->set_name(value);
    }
    NotifyParamsUpdate();
}

}  // namespace quorvel
