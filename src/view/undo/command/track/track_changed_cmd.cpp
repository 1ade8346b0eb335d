/*
 * Puts one track into the edited work or takes it out; undo runs the opposite of redo. Each
 * direction carries the change through the model, the singer list, the engine and the scene, and
 * does nothing without a work or a track. SetValues has to come before the first redo, since the
 * defaults mean an add at index 0.
 */
#include "view/undo/command/track/track_changed_cmd.h"

#include "view/edit/audio/audio_bridge.h"
#include "models/works/current_work.h"
#include "view/undo/command/track_state_interface.h"

namespace quorvel {

TrackChangedCmd::TrackChangedCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, QUndoCommand* parent)
    : QvUndoCmd(parent, true, false), controller_(controller), track_(std::move(track)) {}

void TrackChangedCmd::SetValues(bool is_delete, int index) {
    is_delete_ = is_delete;
    index_ = index;
    setText(is_delete ? QStringLiteral("删除轨道") : QStringLiteral("添加轨道"));
}

void TrackChangedCmd::redo() {
    QUndoCommand::redo();
    is_delete_ ? Remove() : Add();
}

void TrackChangedCmd::undo() {
    QUndoCommand::undo();
    is_delete_ ? Add() : Remove();
}

void TrackChangedCmd::Add() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr || track_ == nullptr) {
        return;
    }
    // The model takes the track first, so whatever is notified next can already find it there.
    work->InsertTrack(index_, track_);
    if (controller_ != nullptr) {
        emit controller_->AddSingerToList(index_, track_);
    }
    Singleton<AudioBridge>::Instance()->AddTrack(track_, true);
    if (controller_ != nullptr) {
        controller_->SyncTrackToScene(track_, false);
    }
}

void TrackChangedCmd::Remove() {
    const std::shared_ptr<Work> work = CurrentEditedWork();
    if (work == nullptr || track_ == nullptr) {
        return;
    }
    if (controller_ != nullptr) {
        emit controller_->RemoveSingerToList(index_, track_);
    }
    // The engine lets go of the track while the work still holds it; track_ then keeps it alive
    // for a later Add.
    Singleton<AudioBridge>::Instance()->RemoveTrack(track_);
    work->RemoveTrack(track_);
    if (controller_ != nullptr) {
        controller_->SyncTrackToScene(track_, true);
    }
}

}  // namespace quorvel
