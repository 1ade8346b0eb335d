/*
 * Sends one coordinate through the viewport transform or its inverse with the other held at 0,
 * which suits a view that is scrolled or scaled but not rotated or sheared; the view must not be
 * null.
 */
#include "view/graphics/view_mapping.h"

#include <QGraphicsView>

namespace quorvel {

double MapViewXToScene(const QGraphicsView* view, double x) {
    return view->viewportTransform().inverted().map(QPointF(x, 0.0)).x();
}

double MapViewYToScene(const QGraphicsView* view, double y) {
    return view->viewportTransform().inverted().map(QPointF(0.0, y)).y();
}

double MapSceneXToView(const QGraphicsView* view, double x) {
    return view->viewportTransform().map(QPointF(x, 0.0)).x();
}

double MapSceneYToView(const QGraphicsView* view, double y) {
    return view->viewportTransform().map(QPointF(0.0, y)).y();
}

}  // namespace quorvel
