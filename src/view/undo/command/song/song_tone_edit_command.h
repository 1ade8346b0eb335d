#pragma once

#include "view/undo/command/song/song_list_edit_command.h"
#include "works/bean/tone.h"

namespace quorvel {

// A change of the key list. Rap notes take their reference pitch from the key,
// so the rap patterns, and only they, are rendered again.
class SongToneEditCommand : public SongListEditCommand<Tone> {
public:
    SongToneEditCommand();
    static void CaptureTones(SongToneEditCommand* command, bool before) { command->Capture(before); }

protected:
    Entries CopyList(const Work& work) const override;
    QString ItemText(const Tone& entry) const override { return entry.text(); }
    void Restore(Work& work, const Entries& entries) const override;
    void FollowUp(Work& work) const override;
};

}  // namespace quorvel
