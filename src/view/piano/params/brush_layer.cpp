/*
 * Fills the unset pitch values in a swept time span from the cached prediction. The press marks
 * the sweep active and stores its start, moves update the band that painting shows, and the
 * release turns both ends into pattern indices and does the writing. The pitch list is changed in
 * place first, and a command with the old and new values is pushed afterwards if anything was
 * written.
 */
#include "view/piano/params/brush_layer.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/params/curve_types.h"
#include "view/piano/piano_state.h"
#include "view/undo/command/params/curve_edit_command.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {

BrushLayer::BrushLayer(QGraphicsScene* scene, PianoState* controller)
    : QObject(scene), scene_(scene), controller_(controller) {}

// Without a current pattern the sweep does not become active, and the release then ends in a mere
// repaint.
void BrushLayer::OnMousePress(QGraphicsSceneMouseEvent* event) {
    if (controller_->CurrentPattern() == nullptr) {
        return;
    }
    press_pos_ = event->scenePos();
    paint_press_pos_ = press_pos_;
    current_pos_ = press_pos_;
    is_active_ = true;
}

void BrushLayer::OnMouseMove(QGraphicsSceneMouseEvent* event) {
    current_pos_ = event->scenePos();
    scene_->update();
}

void BrushLayer::OnMouseRelease(QGraphicsSceneMouseEvent* event) {
    const bool was_active = is_active_;
    is_active_ = false;
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    if (!was_active || pattern == nullptr || work == nullptr) {
        scene_->update();
        return;
    }
    QList<float>* pitch = pattern->GetCurve(curve_types::kPitch);
    const int last = std::min(pattern->real_dur(), static_cast<int>(pitch->size()) - 1);
    const double px = controller_->x_axis()->UnitPixels();
    // Clamps to the pattern's values: at 2 pixels per tick with the pattern at 100, x = 250 gives
    // 25 and x = 150 gives 0. For an empty list both ends become -1 and the loop does not run.
    const auto index_of = [&](double x) {
        return std::min(last, std::max(0, static_cast<int>(x / px) - pattern->real_pos()));
    };
    const int a = index_of(press_pos_.x());
    const int b = index_of(event->scenePos().x());
    const int from = std::min(a, b);
    const int to = std::max(a, b);
    // Taken before the loop overwrites anything. The span excludes its end, so a click within one
    // tick changes nothing.
    const QList<float> old_values = pitch->mid(from, to - from);
    bool wrote = false;
    for (int i = from; i < to; ++i) {
        const float value = pitch->at(i);
        // A value from 0 to 127 counts as set by the user; the eraser's -1 falls through to the
        // prediction.
        if (value >= 0 && value <= curve_types::Max(curve_types::kPitch)) {
            continue;
        }
        const float predicted = work->CachedCurveValue(pattern->id, curve_types::kPitch, i);
        // A prediction outside the range is not written, so that entry stays unset.
        if (curve_types::InRange(curve_types::kPitch, predicted)) {
            (*pitch)[i] = predicted;
            wrote = true;
        }
    }
    if (wrote) {
        // Like every other pitch edit, the sweep is one step of the history and
        // leaves the pattern to be saved and rendered again.
        pattern->is_dirty = true;
        emit Singleton<UndoModuleService>::Instance()->PushCommand(
            new CurveEditCommand(controller_, pattern, from, curve_types::kPitch, old_values, pitch->mid(from, to - from)));
    }
    scene_->update();
}

void BrushLayer::Paint(QPainter* painter, const QRectF& rect) {
    if (!is_active_) {
        return;
    }
    const double x0 = paint_press_pos_.x();
    const double x1 = current_pos_.x();
    if (x1 == x0) {
        return;
    }
    painter->save();
    painter->setBrush(QColor("#33FFFFFF"));
    // Taking the smaller x lets a sweep to the left draw the same band.
    const double left = std::min(x0, x1);
    painter->drawRect(static_cast<int>(left), static_cast<int>(rect.top()), static_cast<int>(std::abs(x1 - x0)),
                      static_cast<int>(rect.height()));
    painter->restore();
}

}  // namespace quorvel
