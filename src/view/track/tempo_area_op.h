/*
 * Declares the tempo lane as a ListLaneOp whose entries sit at ticks. The overrides read and
 * change the Work they are given, and BeginEdit and CommitEdit bracket a change through one
 * LaneEdit member.
 */
#pragma once

#include "view/track/lane_edit.h"
#include "view/track/list_lane_op.h"
#include "view/undo/command/song/song_tempo_edit_command.h"

namespace quorvel {

// The tempo lane: tempos at ticks, dragged on the snap grid, edited in the
// tempo dialog.
class TempoAreaOp : public ListLaneOp {
public:
    TempoAreaOp(TrackState* state, QObject* parent);

    void InsertTempo() { InsertAtPlayhead(); }

protected:
    int Count(const Work& work) const override;
    int BlockStartTick(const Work& work, int index) const override;
    QString Label(const Work& work, int index) const override;
    // A tempo's position is already its tick, so no conversion is needed here or in TargetTick.
    int Position(const Work& work, int index) const override { return BlockStartTick(work, index); }
    int TargetOf(const Work& work, int tick) const override;
    int TargetTick(const Work&, int target) const override { return target; }
    void MoveEntry(Work& work, int index, int position) override;
    void RemoveEntry(Work& work, int index) override;
    void OpenEditor(int index) override { EditTempo(index); }
    bool AddAtPlayhead(Work& work) override;
    void BeginEdit() override { edit_.Begin(); }
    void CommitEdit() override { edit_.Commit(); }

private:
    void EditTempo(int index);

    // The template arguments choose the command and the function that captures the tempos for it.
    LaneEdit<SongTempoEditCommand, &SongTempoEditCommand::CaptureTempos> edit_;
};

}  // namespace quorvel
