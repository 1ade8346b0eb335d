#include "view/graphics/qv_graphics_scene.h"

#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "view/graphics/grid_lines.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/graphics/timeline_palette.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// The index bounds kept through zooms: this many times the content when they
// are set, set again when the content fills less than its inverse.
constexpr double kIndexBoundsGrowth = 2.0;
constexpr double kIndexBoundsShrink = 4.0;

}  // namespace

QvGraphicsScene::QvGraphicsScene(ScaledXAxis* x_axis, QObject* parent) : QGraphicsScene(parent), x_axis_(x_axis) {
    connect(x_axis_, &ScaledXAxis::ScaleChanged, this, &QvGraphicsScene::SyncSceneRect);
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

void QvGraphicsScene::SyncSceneRect() {
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    const double length = work != nullptr ? work->duration() * x_axis_->UnitPixels() : 0.0;
    const QRectF content(-left_margin_, 0, length, SceneHeight());
    const bool changed = content != content_rect_;
    content_rect_ = content;
    if (!keep_index_bounds_) {
        setSceneRect(content);
    } else {
        for (QGraphicsView* view : views()) {
            // Set again, the view lays out its scroll bars again.
            if (view->sceneRect() != content) {
                view->setSceneRect(content);
            }
        }
        const QRectF bounds = sceneRect();
        if (!bounds.contains(content) || bounds.topLeft() != content.topLeft() ||
            content.width() * kIndexBoundsShrink < bounds.width() ||
            content.height() * kIndexBoundsShrink < bounds.height()) {
            setSceneRect(QRectF(content.topLeft(), content.size() * kIndexBoundsGrowth));
        }
    }
    if (changed) {
        emit ContentRectChanged();
    }
}

void QvGraphicsScene::drawBackground(QPainter* painter, const QRectF& rect) {
    QGraphicsScene::drawBackground(painter, rect);
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    if (work == nullptr) {
        return;
    }
    const QRectF scene = ContentRect();
    double line_height = std::max(rect.height(), scene.height());
    if (!views().isEmpty()) {
        line_height = std::max(line_height, static_cast<double>(views().first()->height()));
    }
    const double top = scene.top();
    const double unit = x_axis_->UnitPixels();
    const int right = static_cast<int>((rect.x() + rect.width()) / unit);
    const int left = static_cast<int>(rect.x() / unit);
    // The step is chosen in device pixels: a render that shrinks the scene (an
    // overview of the whole song) draws a line every 20 px of the picture, not one
    // for each grid cell of the song.
    const double device_scale = std::abs(painter->worldTransform().m11());
    const double device_unit = device_scale > 0.0 ? unit * device_scale : unit;

    painter->save();
    painter->setOpacity(1.0);
    const QPen solid = timeline_palette::GridPen(false);
    const QPen dashed = timeline_palette::GridPen(true);
    // A line clipped at its start begins its dashes where the clip does: drawn
    // from the top of the area with the dashes set to the scene's place, a strip
    // uncovered by a scroll continues the dashes moved along with the cache.
    const double from = std::max(top, rect.top());
    QPen dashed_here = dashed;
    const double period = std::accumulate(dashed.dashPattern().cbegin(), dashed.dashPattern().cend(), 0.0);
    if (period > 0.0) {
        dashed_here.setDashOffset(std::fmod(from - top, period * dashed.widthF()) / dashed.widthF());
    }
    for (const GridLine& line : GridLinesBetween(*work, x_axis_->IsTrackView(), device_unit, left, right)) {
        const double x = line.tick * unit;
        painter->setPen(line.kind == GridLine::kGrid ? dashed_here : solid);
        painter->drawLine(QLineF(x, from, x, top + line_height));
    }
    painter->restore();
}

}  // namespace quorvel
