#pragma once

#include <QList>

#include "view/track/control_op.h"

namespace quorvel {

class BeatAreaOp;
class MarkAreaOp;
class TempoAreaOp;
class ToneAreaOp;

// The router of the control lanes: owns the four lane operators, stacks the
// bands of the shown lanes (marks, tempo, time signature, key, 32 px each from
// y = 2) and hands the track scene's painting and mouse events to them, in the
// order marks, key, time signature, tempo. A closed area, or playback, gets no
// mouse editing.
class ControlAreaOp : public ControlOp {
    Q_OBJECT
public:
    ControlAreaOp(TrackState* state, QObject* parent);

    // Reads the settings again and lays out the bands.
    void Relayout();

    void Paint(QPainter* painter, const QRectF& exposed) override;
    void MousePress(QGraphicsSceneMouseEvent* event) override;
    void MouseMove(QGraphicsSceneMouseEvent* event) override;
    void MouseRelease(QGraphicsSceneMouseEvent* event) override;
    void MouseDoubleClick(QGraphicsSceneMouseEvent* event) override;
    bool TakesRelease(const QPointF& scene_pos, Qt::MouseButton button) const override;

    MarkAreaOp* mark_op() const { return mark_op_; }
    TempoAreaOp* tempo_op() const { return tempo_op_; }
    BeatAreaOp* beat_op() const { return beat_op_; }
    ToneAreaOp* tone_op() const { return tone_op_; }

private:
    // The shown lanes in routing order.
    QList<ControlOp*> RoutedLanes() const;
    template <typename Call>
    void Route(Call call);

    MarkAreaOp* mark_op_;
    TempoAreaOp* tempo_op_;
    BeatAreaOp* beat_op_;
    ToneAreaOp* tone_op_;
    bool open_ = false;
    bool mark_shown_ = true;
    bool tempo_shown_ = true;
    bool beat_shown_ = true;
    bool tone_shown_ = true;
};

}  // namespace quorvel
