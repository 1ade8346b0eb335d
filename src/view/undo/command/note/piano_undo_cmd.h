#pragma once

#include <memory>

#include "view/undo/command/qv_undo_cmd.h"

namespace quorvel {

class PianoStateInterface;
class SingPattern;
class SingTrack;

// The base of the note commands: it remembers the pattern the piano roll showed
// when the command was built, and every redo or undo first brings that pattern
// back into the roll and marks it for rendering.
class PianoUndoCmd : public QvUndoCmd {
public:
    explicit PianoUndoCmd(PianoStateInterface* controller, QUndoCommand* parent = nullptr);

    void undo() override;
    void redo() override;

    PianoStateInterface* controller() const { return controller_; }
    const std::shared_ptr<SingTrack>& track() const { return track_; }
    const std::shared_ptr<SingPattern>& pattern() const { return pattern_; }

protected:
    void ValidateAndRepaint();

private:
    void ShowEditedPattern();

    PianoStateInterface* controller_;
    std::shared_ptr<SingTrack> track_;
    std::shared_ptr<SingPattern> pattern_;
};

}  // namespace quorvel
