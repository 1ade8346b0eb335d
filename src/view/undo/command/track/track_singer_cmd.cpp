/*
 * Changes the singer of a singing track, then tells the header and the undo hub's listeners. Both
 * signals follow the write, so receivers read the new singer, and they are sent for other kinds of
 * track too.
 */
#include "view/undo/command/track/track_singer_cmd.h"

#include "models/service/undo_module_service.h"
#include "util/singleton.h"

namespace quorvel {

TrackSingerCmd::TrackSingerCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, QUndoCommand* parent)
    : TrackValueCmd(controller, std::move(track), parent, true, true) {
    setText(QStringLiteral("修改轨道歌手"));
}

void TrackSingerCmd::Apply(const QString& value) {
    if (SingTrack* sing_track = AsSingTrack(track())) {
        sing_track->set_ai_singer_id(value);
    }
    NotifyParamsUpdate();
    emit Singleton<UndoModuleService>::Instance()->TrackSingerChanged(track());
}

}  // namespace quorvel
