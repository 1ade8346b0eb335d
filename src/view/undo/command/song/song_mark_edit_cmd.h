#pragma once

#include "view/undo/command/song/song_list_edit_command.h"
#include "works/bean/song_mark.h"

namespace quorvel {

// A change of the timeline marks; nothing but the lanes depends on them.
class SongMarkEditCmd : public SongListEditCommand<SongMark> {
public:
    SongMarkEditCmd();
    static void CaptureMarks(SongMarkEditCmd* command, bool before) { command->Capture(before); }

protected:
    Entries CopyList(const Work& work) const override;
    QString ItemText(const SongMark& entry) const override { return entry.text(); }
    void Restore(Work& work, const Entries& entries) const override;
    void FollowUp(Work&) const override {}
};

}  // namespace quorvel
