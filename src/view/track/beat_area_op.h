/*
 * Declares the time-signature lane as a bar lane over the work's beats. The overrides tell the
 * shared list code how to count, place, label, move and remove entries, and the private methods
 * handle the editing of one entry.
 */
#pragma once

#include <memory>

#include "view/track/bar_lane_op.h"
#include "view/track/lane_edit.h"
#include "view/undo/command/song/song_beat_edit_command.h"

namespace quorvel {

class Beat;

// The time-signature lane: presets from a menu, any signature from the custom
// dialog.
class BeatAreaOp : public BarLaneOp {
public:
    BeatAreaOp(TrackState* state, QObject* parent);

    // Public entry for the insert signal; the shared code calls back into AddAtPlayhead.
    void InsertBeat() { InsertAtPlayhead(); }

protected:
    int Count(const Work& work) const override;
    int BlockStartTick(const Work& work, int index) const override;
    QString Label(const Work& work, int index) const override;
    int Position(const Work& work, int index) const override;
    void MoveEntry(Work& work, int index, int position) override;
    void RemoveEntry(Work& work, int index) override;
    void OpenEditor(int index) override { ShowBeatMenu(index); }
    bool AddAtPlayhead(Work& work) override;
    void BeginEdit() override { edit_.Begin(); }
    void CommitEdit() override { edit_.Commit(); }

private:
    void ShowBeatMenu(int index);
    void ApplyBeatText(const std::shared_ptr<Beat>& beat, const QString& text);
    void OpenCustomBeatDialog(const std::shared_ptr<Beat>& beat);

    // Begin and Commit of an edit both go through this one object, so it has to live as long as
    // the operator.
    LaneEdit<SongBeatEditCommand, &SongBeatEditCommand::CaptureBeats> edit_;
};

}  // namespace quorvel
