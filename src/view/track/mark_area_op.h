#pragma once

#include <memory>

#include "view/track/control_op.h"
#include "view/track/lane_edit.h"
#include "view/undo/command/song/song_mark_edit_cmd.h"

namespace quorvel {

class MarkWidget;

// The mark lane: every mark a small tag with its name, added at the playhead,
// dragged along the timeline, renamed or deleted in the mark editor.
class MarkAreaOp : public ControlOp {
public:
    MarkAreaOp(TrackState* state, QObject* parent);

    void Paint(QPainter* painter, const QRectF& exposed) override;
    void MousePress(QGraphicsSceneMouseEvent* event) override;
    void MouseMove(QGraphicsSceneMouseEvent* event) override;
    void MouseRelease(QGraphicsSceneMouseEvent* event) override;
    void MouseDoubleClick(QGraphicsSceneMouseEvent* event) override;
    bool TakesRelease(const QPointF& scene_pos, Qt::MouseButton button) const override;

    // An empty name is "未命名" at the playhead; a given name goes to tick 0.
    void InsertMark(const QString& name);
    void RenameMark(const QString& name);
    void DeleteEditedMark();

    MarkWidget* editor() const { return editor_; }
    int drag_target() const { return drag_target_; }

private:
    void ShowEditor();
    // The mark whose tag lies at the scene position, -1 for none.
    int TagAt(const QPointF& pos) const;
    void ShowContextMenu();
    void DeleteHoveredMark();
    // The index of the mark the editor was opened for, -1 when it is gone.
    int EditedMarkIndex() const;
    void PaintTag(QPainter* painter, int index, double x, double gap, bool dragged);
    void CommitDrag();
    static bool HasMark(int index);

    LaneEdit<SongMarkEditCmd, &SongMarkEditCmd::CaptureMarks> edit_;
    MarkWidget* editor_;
    int drag_target_ = -1;
    // The mark each hit rectangle of the last paint stands for.
    QList<int> rect_marks_;
    bool left_pressed_ = false;
    // Marks are unique by position, so the editor remembers its mark by it,
    // together with the work that holds it.
    int edited_pos_ = -1;
    std::weak_ptr<Work> edited_work_;
};

}  // namespace quorvel
