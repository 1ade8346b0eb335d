#pragma once

#include "view/undo/command/song/song_list_edit_command.h"
#include "works/bean/tempo.h"

namespace quorvel {

// A change of the tempo list: every pattern moves in time, so playback pauses,
// renders stop, the engine gets every pattern again and notes are re-validated
// (their lengths in seconds changed).
class SongTempoEditCommand : public SongListEditCommand<Tempo> {
public:
    explicit SongTempoEditCommand(QUndoCommand* parent = nullptr);
    static void CaptureTempos(SongTempoEditCommand* command, bool before) { command->Capture(before); }

protected:
    Entries CopyList(const Work& work) const override;
    QString ItemText(const Tempo& entry) const override;
    void Restore(Work& work, const Entries& entries) const override;
    void FollowUp(Work& work) const override;
};

}  // namespace quorvel
