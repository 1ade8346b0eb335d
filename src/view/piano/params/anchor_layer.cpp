/*
 * Edits a set of anchor points with the mouse and turns the curve through them into per-tick pitch
 * values. A press snapshots the anchors before it changes them, a move drags the picked point, and
 * the release compares the snapshot with the current anchors to decide whether an undo step is
 * due. Applying goes its own way: it samples the path, clears the anchors and pushes one combined
 * command, with a flag that keeps the following release from recording a second one. Painting and
 * hit testing take the box and icon positions from the same functions, so both must change
 * together.
 */
#include "view/piano/params/anchor_layer.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QIcon>
#include <QPainter>

#include <algorithm>
#include <limits>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/params/curve_types.h"
#include "resources/img/image_resources.h"
#include "view/piano/piano_state.h"
#include "view/piano/piano_widget.h"
#include "view/undo/command/params/anchor_command.h"
#include "view/undo/command/params/curve_edit_command.h"
#include "works/bean/sing_pattern.h"

namespace quorvel {
namespace {

// The step is a fraction of the path, so a walk takes about a thousand samples however many ticks
// it covers.
constexpr double kPercentStep = 0.001;
constexpr int kBoxMargin = 30;
constexpr int kMinBoxWidth = 64;
constexpr int kMinBoxHeight = 32;
const QColor kPointColour("#FF3A3A");

}  // namespace

AnchorLayer::AnchorLayer(QGraphicsScene* scene, PianoState* controller, ScaledXAxis* x_axis, PianoScaleYAxis* y_axis)
    : QObject(scene), curve_(x_axis), x_axis_(x_axis), y_axis_(y_axis), scene_(scene), controller_(controller) {
    InitImageResources();
    cancel_pixmap_ = QIcon(QStringLiteral(":/img/params/cancel_button")).pixmap(kIconSize, kIconSize);
    apply_pixmap_ = QIcon(QStringLiteral(":/img/params/apply_button")).pixmap(kIconSize, kIconSize);
    // Uncommitted anchors do not survive a tool change or playback, and belong to
    // the pattern they were placed over.
    connect(controller_, &PianoState::SnClearState, this, &AnchorLayer::DropAnchors);
    connect(controller_, &PianoState::SnShownPatternChanged, this, &AnchorLayer::DropAnchors);
}

void AnchorLayer::DropAnchors() {
    curve_.Clear();
    // A drag under way ends with them: its point does not come back and its
    // release records nothing.
    dragged_point_.reset();
    is_pressed_ = false;
    // With the snapshot and the curve both empty, the comparison on release finds no difference.
    before_.clear();
    scene_->update();
}

// The cast drops the fraction: at 2 pixels per tick, x = 25 gives tick 12.
int AnchorLayer::TickAt(double x) const { return static_cast<int>(x / x_axis_->UnitPixels()); }

QRect AnchorLayer::BoundingBox() const {
    if (curve_.points().isEmpty()) {
        return {};
    }
    // Starting from the opposite extremes lets the first point set all four bounds.
    int min_x = std::numeric_limits<int>::max();
    int max_x = std::numeric_limits<int>::min();
    int min_y = min_x;
    int max_y = max_x;
    for (const std::shared_ptr<QPointF>& point : curve_.points()) {
        const int x = static_cast<int>(curve_.SceneX(*point));
        const int y = static_cast<int>(point->y());
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
    // A lone point at (100, 200) gives a box at (70, 170): its width of 60 is raised to 64, its
    // height stays 60.
    return QRect(min_x - kBoxMargin, min_y - kBoxMargin, std::max(max_x - min_x + 2 * kBoxMargin, kMinBoxWidth),
                 std::max(max_y - min_y + 2 * kBoxMargin, kMinBoxHeight));
}

// The offsets are from the box corner, so the icons follow the points. A box at (70, 170) puts
// cancel at (100, 174) and apply directly left of it at (76, 174).
QRect AnchorLayer::CancelIconRect() const {
    const QRectF box = BoundingBox();
    return QRect(static_cast<int>(box.left() + 30), static_cast<int>(box.top() + 4), kIconSize, kIconSize);
}

QRect AnchorLayer::ApplyIconRect() const { return CancelIconRect().translated(-kIconSize, 0); }

bool AnchorLayer::IsOnApplyIcon(const QPointF& pos) const { return QRectF(ApplyIconRect()).contains(pos); }

bool AnchorLayer::IsOnCancelIcon(const QPointF& pos) const { return QRectF(CancelIconRect()).contains(pos); }

// Tests a square of kPickRadius around each point rather than a circle; where squares overlap, the
// first point in list order wins. The result is the curve's own shared point, which the drag later
// needs for removal by identity.
std::shared_ptr<QPointF> AnchorLayer::PointNear(const QPointF& pos) const {
    for (const std::shared_ptr<QPointF>& point : curve_.points()) {
        if (std::abs(curve_.SceneX(*point) - pos.x()) <= kPickRadius && std::abs(point->y() - pos.y()) <= kPickRadius) {
            return point;
        }
    }
    return nullptr;
}

// The point leaves the list before its x changes and goes back at its new position, which keeps
// the ascending order that insertion by bisection relies on. The same object is reused, so
// dragged_point_ stays valid through the drag.
void AnchorLayer::MovePoint(const std::shared_ptr<QPointF>& point, const QPointF& to) {
    curve_.RemovePoint(point);
    *point = to;
    curve_.InsertPoint(point);
    scene_->update();
}

void AnchorLayer::SetViewCursor(Qt::CursorShape shape) const {
    if (controller_->view() != nullptr) {
        controller_->view()->viewport()->setCursor(shape);
    }
}

void AnchorLayer::OnMousePress(QGraphicsSceneMouseEvent* event) {
    const QPointF p = event->scenePos();
    is_committing_ = false;
    // Icons are tested before points, so an icon lying over an anchor takes the press.
    if (!curve_.points().isEmpty()) {
        if (IsOnApplyIcon(p)) {
            Commit();
            return;
        }
        if (IsOnCancelIcon(p)) {
            // The snapshot has to precede the clearing: the release then sees a difference and
            // records the cancel as an undo step.
            before_ = curve_.PointValues();
            curve_.Clear();
            scene_->update();
            return;
        }
    }
    before_ = curve_.PointValues();
    const std::shared_ptr<QPointF> hit = PointNear(p);
    if (hit == nullptr) {
        // The new point is not made the dragged one, so moving on in the same gesture leaves it
        // where it was placed.
        curve_.InsertPoint(std::make_shared<QPointF>(TickAt(p.x()), p.y()));
    } else {
        dragged_point_ = hit;
    }
    is_pressed_ = true;
    scene_->update();
}

void AnchorLayer::OnMouseMove(QGraphicsSceneMouseEvent* event) {
    const QPointF p = event->scenePos();
    const bool on_icon = !curve_.points().isEmpty() && IsOnIcon(p);
    if (on_icon) {
        SetViewCursor(Qt::PointingHandCursor);
    }
    if (!is_pressed_) {
        if (!on_icon) {
            SetViewCursor(PointNear(p) != nullptr ? Qt::PointingHandCursor : Qt::CrossCursor);
        }
        return;
    }
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    if (dragged_point_ == nullptr || pattern == nullptr) {
        return;
    }
    SetViewCursor(Qt::PointingHandCursor);
    const int tick = TickAt(p.x());
    // Points stay strictly inside the pattern's content.
    if (pattern->real_pos() < tick && tick < pattern->real_pos() + pattern->real_dur()) {
        // A pattern at tick 480 lasting 960 ticks accepts 481 to 1439. Outside that the whole move
        // is skipped, height included, and the point waits at its last accepted place.
        MovePoint(dragged_point_, QPointF(tick, p.y()));
    }
}

void AnchorLayer::OnMouseRelease(QGraphicsSceneMouseEvent* event) {
    is_pressed_ = false;
    if (dragged_point_ != nullptr) {
        // Removal waits for the release, and the snapshot from the press still holds the point, so
        // the deletion becomes an undo step.
        if (event->button() == Qt::RightButton) {
            curve_.RemovePoint(dragged_point_);
            scene_->update();
        }
        dragged_point_.reset();
    }
    // A press on a point that did not move it is no step.
    if (!is_committing_ && before_ != AnchorPoints()) {
        emit Singleton<UndoModuleService>::Instance()->PushCommand(new AnchorCommand(this, before_, AnchorPoints()));
    }
}

void AnchorLayer::Commit() {
    // Set ahead of the early returns, so the release after the press on the icon records nothing
    // whichever way this ends.
    is_committing_ = true;
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    if (pattern == nullptr) {
        return;
    }
    QList<float>* pitch = pattern->GetCurve(curve_types::kPitch);
    const int last_index = std::min(pattern->real_dur(), static_cast<int>(pitch->size()) - 1);
    const QPair<int, int> range = curve_.TickRange();
    // Ticks become indices relative to the pattern: with the pattern at 480, anchors from 500 to
    // 700 give 20 to 220, so n is 201.
    const int start = std::min(last_index, std::max(0, range.first - pattern->real_pos()));
    const int end = std::min(last_index, range.second - pattern->real_pos());
    const int n = end - start + 1;
    // Anchors lying wholly before the pattern end up here: ticks 100 to 300 against a pattern at
    // 480 give start 0 and end -180. They are dropped without a command.
    if (n <= 0) {
        curve_.Clear();
        scene_->update();
        return;
    }
    QList<float> old_values(n);
    QList<float> new_values(n);
    const double row = y_axis_->UnitPixels();
    // Declared outside the loop so that the walk goes on from the last sample. This relies on the
    // path's x not running backwards, which the ascending anchors ensure.
    double c = 0.0;
    // The samples must come from the current points, not from the path as it was last painted.
    curve_.RebuildPath();
    for (int i = start; i <= end; ++i) {
        old_values[i - start] = pitch->at(i);
        const int tick = pattern->real_pos() + i;
        // One walk along the path for the whole range: each tick takes the first
        // sampled point at or past it.
        while (c <= 1.0) {
            const QPointF q = curve_.PointAtPercent(c);
            if (TickAt(q.x()) >= tick) {
                // Scene y grows downwards while pitch grows upwards: with rows of 20 pixels, y =
                // 1360 gives 128 - 68 = 60. Results outside the open range 0 to 127 are not
                // written.
                const auto v = static_cast<float>(128.0 - q.y() / row);
                if (v > 0 && v < 127) {
                    (*pitch)[i] = v;
                }
                // Leaves c where it is, so several ticks can share one sample when they lie closer
                // together than the steps.
                break;
            }
            c += kPercentStep;
        }
        // Read back from the list, so a tick that was not written has equal old and new values.
        new_values[i - start] = pitch->at(i);
    }
    // Copied before the clearing, because the command needs the anchors as they were.
    const QList<QPointF> placed = AnchorPoints();
    curve_.Clear();
    scene_->update();
    // The parent owns both child commands and makes them a single step: one undo covers the
    // anchors and the pitch together.
    auto* parent = new QUndoCommand(QCoreApplication::translate("quorvel::AnchorLayer", "提交锚点"));
    new AnchorCommand(this, placed, {}, parent);
    new CurveEditCommand(controller_, pattern, start, curve_types::kPitch, old_values, new_values, parent);
    emit Singleton<UndoModuleService>::Instance()->PushCommand(parent);
}

QList<QPointF> AnchorLayer::AnchorPoints() const { return curve_.PointValues(); }

void AnchorLayer::SetAnchorPoints(const QList<QPointF>& points) {
    curve_.SetPointValues(points);
    if (scene_ != nullptr) {
        scene_->update();
    }
}

void AnchorLayer::Paint(QPainter* painter) {
    // Rebuilding here means an edit has only to request a scene update for the line to follow.
    curve_.RebuildPath();
    if (curve_.points().isEmpty()) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(QColor("#33FFFFFF"));
    painter->setPen(QPen(QBrush(Qt::white), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRoundedRect(BoundingBox(), 4, 4);
    painter->drawPixmap(CancelIconRect().topLeft(), cancel_pixmap_);
    painter->drawPixmap(ApplyIconRect().topLeft(), apply_pixmap_);
    painter->setPen(Qt::NoPen);
    // The white disc goes down first, and the smaller coloured one over it leaves a ring 2 units
    // wide.
    for (const std::shared_ptr<QPointF>& point : curve_.points()) {
        const QPointF centre(curve_.SceneX(*point), point->y());
        painter->setBrush(Qt::white);
        painter->drawEllipse(centre, 5, 5);
        painter->setBrush(kPointColour);
        painter->drawEllipse(centre, 3, 3);
    }
    if (curve_.points().size() >= 2) {
        QColor line(Qt::white);
        line.setAlphaF(0.7f);
        // Without this the last point's brush would fill the area enclosed by the open path.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QBrush(line), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawPath(curve_.path());
    }
    painter->restore();
}

}  // namespace quorvel
