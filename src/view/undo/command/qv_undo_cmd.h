#pragma once

#include <QUndoCommand>

namespace quorvel {

// The base of every edit command. After each change of the stack position the
// undo presenter reads the two flags of the commands the position crossed, so a
// command says here what its redo or undo makes stale: running renders, or playback.
class QvUndoCmd : public QUndoCommand {
public:
    QvUndoCmd(QUndoCommand* parent, bool need_reset_ai, bool need_reset_play)
        : QUndoCommand(parent), need_reset_ai_(need_reset_ai), need_reset_play_(need_reset_play) {}

    bool need_reset_ai() const { return need_reset_ai_; }
    bool need_reset_play() const { return need_reset_play_; }

private:
    bool need_reset_ai_;
    bool need_reset_play_;
};

}  // namespace quorvel
