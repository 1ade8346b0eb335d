/*
 * Declares the key lane as a BarLaneOp whose entries sit at bars rather than ticks. The overrides
 * work on the Work passed to them, and BeginEdit and CommitEdit both go through the one LaneEdit
 * member.
 */
#pragma once

#include <memory>

#include "view/track/bar_lane_op.h"
#include "view/track/lane_edit.h"
#include "view/undo/command/song/song_tone_edit_command.h"

namespace quorvel {

class Tone;

// The key lane: keys at bars, chosen from the key menu.
class ToneAreaOp : public BarLaneOp {
public:
    ToneAreaOp(TrackState* state, QObject* parent);

    void InsertTone() { InsertAtPlayhead(); }

protected:
    int Count(const Work& work) const override;
    int BlockStartTick(const Work& work, int index) const override;
    QString Label(const Work& work, int index) const override;
    int Position(const Work& work, int index) const override;
    void MoveEntry(Work& work, int index, int position) override;
    void RemoveEntry(Work& work, int index) override;
    void OpenEditor(int index) override { ShowToneMenu(index); }
    bool AddAtPlayhead(Work& work) override;
    void BeginEdit() override { edit_.Begin(); }
    void CommitEdit() override { edit_.Commit(); }

private:
    void ShowToneMenu(int index);

    // The template arguments choose the command and the function that captures the keys for it.
    LaneEdit<SongToneEditCommand, &SongToneEditCommand::CaptureTones> edit_;
};

}  // namespace quorvel
