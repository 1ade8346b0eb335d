#pragma once

#include <memory>

#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

class Track;
class TrackStateInterface;

// Adds a track at an index, or with is_delete removes it. The command keeps the
// track with its patterns; the engine side is rebuilt from it on every add.
class TrackChangedCmd : public QvUndoCmd {
public:
    TrackChangedCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

    // Also names the step: "删除轨道" or "添加轨道".
    void SetValues(bool is_delete, int index);
    bool is_delete() const { return is_delete_; }
    int index() const { return index_; }
    const std::shared_ptr<Track>& track() const { return track_; }

private:
    void Add();
    void Remove();

    TrackStateInterface* controller_;
    std::shared_ptr<Track> track_;
    bool is_delete_ = false;
    int index_ = 0;
};

}  // namespace quorvel
