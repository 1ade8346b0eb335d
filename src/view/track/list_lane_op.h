#pragma once

#include <QString>

#include "view/track/control_op.h"

namespace quorvel {

class Work;

// The shared behaviour of the tempo, time-signature and key lanes: each entry of
// the lane's list is a translucent block up to the next entry with its value as
// a label. A press on a block drags it (not the first entry), a right click
// offers its deletion, a click on the label opens the lane's value editor, and a
// double click in the band inserts at the playhead. Each change is one snapshot
// command of the lane.
class ListLaneOp : public ControlOp {
public:
    struct Texts {
        QString duplicate;
        QString first_entry;
        QString delete_action;
    };

    ListLaneOp(TrackState* state, QObject* parent, Texts texts);

    void Paint(QPainter* painter, const QRectF& exposed) override;
    void MousePress(QGraphicsSceneMouseEvent* event) override;
    void MouseMove(QGraphicsSceneMouseEvent* event) override;
    void MouseRelease(QGraphicsSceneMouseEvent* event) override;
    void MouseDoubleClick(QGraphicsSceneMouseEvent* event) override;
    bool TakesRelease(const QPointF& scene_pos, Qt::MouseButton button) const override;

    int drag_target() const { return drag_target_; }

protected:
    virtual int Count(const Work& work) const = 0;
    // Where the entry's block begins, in ticks.
    virtual int BlockStartTick(const Work& work, int index) const = 0;
    virtual QString Label(const Work& work, int index) const = 0;
    // The entry's own position: a tick or a bar.
    virtual int Position(const Work& work, int index) const = 0;
    // The position a drag that reached `tick` aims at.
    virtual int TargetOf(const Work& work, int tick) const = 0;
    virtual int TargetTick(const Work& work, int target) const = 0;
    // Puts the entry at a position and sorts the list again.
    virtual void MoveEntry(Work& work, int index, int position) = 0;
    virtual void RemoveEntry(Work& work, int index) = 0;
    virtual void OpenEditor(int index) = 0;
    // Adds the lane's preferred value at the playhead; false when taken.
    virtual bool AddAtPlayhead(Work& work) = 0;
    virtual void BeginEdit() = 0;
    virtual void CommitEdit() = 0;

    // Inserts at the playhead as one command; a taken position only toasts.
    void InsertAtPlayhead();
    void UpdateHover(const QPointF& pos);
    void ShowContextMenu();
    void DeleteHovered();
    int hover_index() const { return hover_index_; }

private:
    void CommitDrag(Work& work);
    bool IsPositionTaken(const Work& work, int position, int except) const;

    Texts texts_;
    int drag_target_ = -1;
};

}  // namespace quorvel
