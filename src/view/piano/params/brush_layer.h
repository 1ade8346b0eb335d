#pragma once

#include <QObject>
#include <QPointF>

class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QPainter;
class QRectF;

namespace quorvel {

class PianoState;

// The fixed brush: a sweep across time freezes the last predicted pitch into
// the pattern wherever the user set no pitch; set values stay as they are.
class BrushLayer : public QObject {
    Q_OBJECT
public:
    BrushLayer(QGraphicsScene* scene, PianoState* controller);

    void OnMousePress(QGraphicsSceneMouseEvent* event);
    void OnMouseMove(QGraphicsSceneMouseEvent* event);
    void OnMouseRelease(QGraphicsSceneMouseEvent* event);
    void Paint(QPainter* painter, const QRectF& rect);
    bool is_active() const { return is_active_; }

private:
    QGraphicsScene* scene_;
    PianoState* controller_;
    QPointF press_pos_;
    QPointF paint_press_pos_;
    QPointF current_pos_;
    bool is_active_ = false;
};

}  // namespace quorvel
