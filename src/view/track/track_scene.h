#pragma once

#include <QString>
#include <QStringList>

#include "view/graphics/qv_graphics_scene.h"

namespace quorvel {

class ControlOp;
class Track;
class TrackState;

// The scene of the track view: the pattern items of every track, the highlight of
// the selected rows, the control lanes at its top (painted and edited by their
// router), file drops with a preview of where they go, the menu of empty track
// space and pattern creation by double click. It turns the pattern selection
// into the selected rows and the pattern the piano roll shows.
class TrackScene : public QvGraphicsScene {
    Q_OBJECT
public:
    // Kinds of a file drag.
    enum DragKind : int { kDragAudio = 0, kDragMidi = 1, kDragWork = 2, kDragNone = 3 };

    TrackScene(TrackState* state, QObject* parent);
    ~TrackScene() override;

    double SceneHeight() const override;
    // The lane router; none until the control lanes are built.
    ControlOp* control_area_op() const { return control_area_op_; }
    void set_control_area_op(ControlOp* op) { control_area_op_ = op; }

    int drag_kind() const { return drag_kind_; }
    int drop_tick() const { return drop_tick_; }
    int drop_row() const { return drop_row_; }
    // What the drop preview says over a row.
    QString DropPreviewText(int row) const;
    // The row of a scene y; below the first row is negative.
    int RowAt(double y) const;
    int RowHeight() const;
    double TopOffset() const;

public slots:
    void ExpandWorksDurationWhenNeed(int end);
    void UpdateSelectTracks();
    void SelectPatternToPiano();

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    bool IsOnLanes(double y) const;
    void SelectTrackAt(double y);
    void ShowSpaceMenu(QGraphicsSceneMouseEvent* event);
    int TrackCount() const;
    std::shared_ptr<Track> TrackAtRow(int row) const;

    TrackState* state_;
    ControlOp* control_area_op_ = nullptr;
    int drag_kind_ = kDragNone;
    QString drop_file_path_;
    QStringList drop_paths_;
    int drop_tick_ = 0;
    int drop_row_ = 0;
    bool is_beat_ = false;
    bool is_flow_ = false;
    float material_bpm_ = 120.0f;
    QString material_title_;
};

}  // namespace quorvel
