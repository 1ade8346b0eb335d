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
    // The exact tempo: the history's six digits may name two apart.
    bool SameEntry(const Tempo& a, const Tempo& b) const override {
        return a.pos() == b.pos() && a.bpm() == b.bpm();
    }
    void Restore(Work& work, const Entries& entries) const override;
    void FollowUp(Work& work) const override;
};

}  // namespace quorvel
