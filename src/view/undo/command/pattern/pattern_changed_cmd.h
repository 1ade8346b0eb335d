#pragma once

#include <memory>

#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

class Pattern;
class Track;
class TrackStateInterface;

// Adds a pattern to a track, or with is_delete removes it. The command keeps the
// pattern with its notes and curves; its item and engine entry are made again
// from it on every add.
class PatternChangedCmd : public QvUndoCmd {
public:
    PatternChangedCmd(TrackStateInterface* controller, std::shared_ptr<Track> track, std::shared_ptr<Pattern> pattern,
                      QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

    void SetIsDelete(bool is_delete) { is_delete_ = is_delete; }
    bool is_delete() const { return is_delete_; }

private:
    void Add();
    void Remove();

    TrackStateInterface* controller_;
    std::shared_ptr<Track> track_;
    std::shared_ptr<Pattern> pattern_;
    bool is_delete_ = false;
    int removed_index_ = -1;
};

}  // namespace quorvel
