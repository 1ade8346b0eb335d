#pragma once

class QGraphicsView;

namespace quorvel {

// Single coordinates through a view's viewport transform, in real numbers (the
// view's own mapToScene/mapFromScene round to whole pixels).
double MapViewXToScene(const QGraphicsView* view, double x);
double MapViewYToScene(const QGraphicsView* view, double y);
double MapSceneXToView(const QGraphicsView* view, double x);
double MapSceneYToView(const QGraphicsView* view, double y);

}  // namespace quorvel
