#pragma once

#include <QRectF>
#include <QVector>

#include <memory>
#include <vector>

#include "view/graphics/qv_graphics_scene.h"
#include "view/piano/guide_bar_layers.h"
#include "view/piano/guide_notes.h"

namespace quorvel {

class Note;
class PianoScaleYAxis;
class PianoState;
class PitchLineEditor;
class SingNoteItem;

// The piano roll's scene: key rows, the other patterns' notes as guide bars,
// the grid and the shading outside the editable range; a pen press on empty
// space draws a new note one grid cell at a time.
class PianoScene : public QvGraphicsScene {
    Q_OBJECT
public:
    static constexpr int kLowestEditableKey = 24;
    static constexpr int kHighestEditableKey = 95;

    PianoScene(PianoState* controller, QObject* parent = nullptr);

    double SceneHeight() const override;
    // Drops every item, the one being drawn included, and the item index
    // chosen for them.
    void ClearNoteItems();
    bool is_drawing() const { return drawing_item_ != nullptr; }
    // The note being drawn, null between gestures.
    std::shared_ptr<Note> DrawnNote() const;
    PitchLineEditor* pitch_line_editor() const { return pitch_line_editor_; }

public slots:
    // A tree index of the items while the view shows a small part of the scene.
    void ChooseItemIndex();
    // The views' cached background holds the other patterns' guide bars, and
    // a scroll keeps it: an edit made elsewhere (the track view, an undo, a
    // job's result) drops it when it changed what the bars come of.
    void DropStaleGuideBars();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    double RowHeight() const;
    // The tree index, at the depth the roll's notes need.
    void UseTreeIndex();
    bool InPatternRange(double scene_x) const;
    bool HitsConsonantEdge(const QPointF& scene_pos) const;
    void CentreRapPitch();
    void StartDrawing(QGraphicsSceneMouseEvent* event);
    void PaintOtherPatterns(QPainter* painter, const QRectF& rect);
    // Collects the other patterns' guide bars between the ticks, in their
    // tracks' colours.
    void CollectGuideBars(int range_start, int range_end);

    PianoState* controller_;
    PianoScaleYAxis* y_axis_;
    PitchLineEditor* pitch_line_editor_ = nullptr;
    SingNoteItem* drawing_item_ = nullptr;
    bool pass_through_ = false;
    // Where and how large the guide bars were collected for: the scale and
    // the exposed ticks.
    struct GuidePlace {
        double unit_pixels = 0.0;
        double row_height = 0.0;
        int range_start = 0;
        int range_end = -1;
        bool operator==(const GuidePlace& other) const {
            return unit_pixels == other.unit_pixels && row_height == other.row_height &&
                   range_start == other.range_start && range_end == other.range_end;
        }
        bool operator!=(const GuidePlace& other) const { return !(*this == other); }
    };
    // The other patterns' notes, and their guide bars of the last paint, kept
    // with their room, and where they were collected for.
    GuideNotes guide_notes_;
    GuidePlace guide_place_;
    QVector<QRectF> guide_bars_;
    std::vector<int> guide_keys_;
    std::vector<GuideBarLayers::Run> guide_runs_;
    GuideBarLayers guide_layers_;
};

}  // namespace quorvel
