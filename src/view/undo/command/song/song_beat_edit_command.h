#pragma once

#include "view/undo/command/song/song_list_edit_command.h"
#include "works/bean/beat.h"

namespace quorvel {

// A change of the time-signature list; the engine's metronome follows it.
class SongBeatEditCommand : public SongListEditCommand<Beat> {
public:
    SongBeatEditCommand();
    static void CaptureBeats(SongBeatEditCommand* command, bool before) { command->Capture(before); }

protected:
    Entries CopyList(const Work& work) const override;
    QString ItemText(const Beat& entry) const override;
    void Restore(Work& work, const Entries& entries) const override;
    void FollowUp(Work& work) const override;
};

}  // namespace quorvel
