/*
 * Sets a track's colour, then asks for a scene repaint and a header update, neither of which
 * depends on the track being non-null.
 */
#include "view/undo/command/track/track_color_cmd.h"

namespace quorvel {

TrackColorCmd::TrackColorCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, QUndoCommand* parent)
    : TrackValueCmd(controller, std::move(track), parent) {
    setText(QStringLiteral("设置轨道颜色"));
}

void TrackColorCmd::Apply(const QString& value) {
    if (track() != nullptr) {
        track()->set_color(value);
    }
    RepaintScene();
    NotifyParamsUpdate();
}

}  // namespace quorvel
