#pragma once

#include <QList>
#include <QObject>
#include <QPointF>

#include "view/piano/params/stroke_span.h"

class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QPainter;
class QRectF;

namespace quorvel {

class AnchorLayer;
class BrushLayer;
class PianoState;
class VibratoLayer;

// The pitch-mode overlay of the piano roll: draws the predicted (grey) and the
// edited (white) pitch lines, runs the pen and the eraser itself and hands the
// anchor, vibrato and fixed-brush tools to their layers. The scene calls it from
// its mouse handlers and its foreground.
class PitchLineEditor : public QObject {
    Q_OBJECT
public:
    PitchLineEditor(PianoState* controller, QGraphicsScene* scene);

    void OnMousePress(QGraphicsSceneMouseEvent* event);
    void OnMouseMove(QGraphicsSceneMouseEvent* event);
    void OnMouseRelease(QGraphicsSceneMouseEvent* event);
    void DrawForeground(QPainter* painter, const QRectF& rect);

    // Whether the pitch curve may be edited now: a pattern is shown and its
    // predicted values are not being refitted to a new extent.
    static bool EditAllowed(const PianoState* controller);

    AnchorLayer* anchor_layer() const { return anchor_layer_; }
    VibratoLayer* vibrato_layer() const { return vibrato_layer_; }
    BrushLayer* brush_layer() const { return brush_layer_; }
    bool is_drawing() const { return is_drawing_; }
    // A press went to a tool and its release has not come yet.
    bool in_gesture() const { return in_gesture_; }

private:
    void ReadTool();
    void StartStroke(const QPointF& pos);
    void ExtendStroke(const QPointF& pos);
    void FinishStroke();
    int TickAt(double x) const;
    double ValueAt(double y) const;
    void FillPredicted(int left, int right);
    void FillUser(int left, int right);

    PianoState* controller_;
    QGraphicsScene* scene_;
    bool is_drawing_ = false;
    bool in_gesture_ = false;
    QPointF last_pos_;
    QList<float> predicted_y_;
    QList<float> user_y_;
    QList<float> curve_before_;
    int start_index_ = 0;
    int end_index_ = 0;
    StrokeSpan written_;
    QList<float> new_values_;
    QList<float> old_values_;
    int tool_ = 1;
    AnchorLayer* anchor_layer_ = nullptr;
    VibratoLayer* vibrato_layer_ = nullptr;
    BrushLayer* brush_layer_ = nullptr;
};

}  // namespace quorvel
