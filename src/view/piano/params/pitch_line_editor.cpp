/*
 * Turns mouse input into edits of the pitch curve and paints the pitch lines over the roll. A
 * press reads the tool and opens a gesture, moves go to the stroke or to the tool's layer, and the
 * release closes it. A stroke writes straight into the pattern's live curve while the mouse moves;
 * FinishStroke then compares that curve with the copy taken at the press and pushes one undo
 * command. Painting is separate and refills one buffer entry per pixel column each time, where 0
 * stands for no value.
 */
#include "view/piano/params/pitch_line_editor.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "models/service/undo_module_service.h"
#include "util/singleton.h"
#include "view/common/menu_edit_obj.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/piano_scale_y_axis.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/piano/params/anchor_layer.h"
#include "view/piano/params/brush_layer.h"
#include "view/piano/params/column_lines.h"
#include "view/piano/params/curve_types.h"
#include "view/piano/params/vibrato_layer.h"
#include "view/piano/piano_state.h"
#include "view/undo/command/params/curve_edit_command.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"

namespace quorvel {
namespace {

// Exposed strips this narrow are slivers of a scroll; nothing is drawn in them.
constexpr int kMinimumExposedWidth = 6;
const QColor kPredictedColour(192, 192, 192);

}  // namespace

// The scene is the QObject parent, so the editor is deleted together with it.
PitchLineEditor::PitchLineEditor(PianoState* controller, QGraphicsScene* scene)
    : QObject(scene), controller_(controller), scene_(scene) {
    anchor_layer_ = new AnchorLayer(scene, controller, controller->x_axis(), controller->y_axis());
    vibrato_layer_ = new VibratoLayer(scene, controller);
    brush_layer_ = new BrushLayer(scene, controller);
}

// Editing stops only when both conditions meet: a pattern with unchanged geometry stays editable
// even while the audio control reports a block.
bool PitchLineEditor::EditAllowed(const PianoState* controller) {
    const std::shared_ptr<SingPattern> pattern = controller->CurrentPattern();
    return pattern != nullptr &&
           (!pattern->geometry_changed() || !Singleton<AudioControl>::Instance()->IsEditingBlocked());
}

// The tool is cached because DrawForeground and the release use it too; they work with the tool
// last read here, not with the one selected at that moment.
void PitchLineEditor::ReadTool() { tool_ = Singleton<MenuEditObj>::Instance()->LastTool(kPitchObject); }

// Gives an absolute tick, so callers subtract real_pos() to index a curve. The cast drops the
// fraction: x = 10 at 4 px per tick is tick 2.
int PitchLineEditor::TickAt(double x) const { return static_cast<int>(x / controller_->x_axis()->UnitPixels()); }

// Rows count down from 128 at the scene's top: y = 640 with 10 px per key gives 128 - 64 = 64. The
// Fill methods apply the inverse.
double PitchLineEditor::ValueAt(double y) const { return 128.0 - y / controller_->y_axis()->UnitPixels(); }

void PitchLineEditor::OnMousePress(QGraphicsSceneMouseEvent* event) {
    if (in_gesture_) {
        // A second button pressed during a gesture starts nothing of its own;
        // with no other button held, the gesture's release went elsewhere.
        if ((event->buttons() & ~event->button()) != Qt::NoButton) {
            return;
        }
        // Closes the stale gesture while tool_ still names the tool it began with, so a pending
        // stroke becomes its own undo step before ReadTool replaces the tool.
        OnMouseRelease(event);
    }
    if (!controller_->HasPattern() || !EditAllowed(controller_)) {
        return;
    }
    ReadTool();
    in_gesture_ = true;
    switch (tool_) {
    case kPenTool:
    case kEraserTool: StartStroke(event->scenePos()); break;
    case kAnchorTool: anchor_layer_->OnMousePress(event); break;
    case kVibratoTool: vibrato_layer_->OnMousePress(event); break;
    case kFixedBrushTool: brush_layer_->OnMousePress(event); break;
    // An unknown tool takes no gesture, so the matching release is ignored.
    default: in_gesture_ = false; break;
    }
}

void PitchLineEditor::OnMouseMove(QGraphicsSceneMouseEvent* event) {
    if (!controller_->HasPattern()) {
        return;
    }
    // A gesture ends with the tool it began with, whatever tool key is pressed
    // under it: a stroke is committed at its release, a layer gets its release.
    if (!in_gesture_) {
        // Layers also receive moves with no button held, so the tool has to be current while
        // hovering. The is_drawing_ test below keeps such moves from writing to the curve.
        ReadTool();
    }
    switch (tool_) {
    case kPenTool:
    case kEraserTool:
        if (is_drawing_) {
            ExtendStroke(event->scenePos());
        }
        break;
    case kAnchorTool: anchor_layer_->OnMouseMove(event); break;
    case kVibratoTool: vibrato_layer_->OnMouseMove(event); break;
    case kFixedBrushTool: brush_layer_->OnMouseMove(event); break;
    default: break;
    }
}

void PitchLineEditor::OnMouseRelease(QGraphicsSceneMouseEvent* event) {
    // Only the release of a press the editor took: a layer given another's
    // release would record its last gesture again.
    if (!in_gesture_) {
        return;
    }
    // Cleared before the pattern check, so a pattern that vanished during the drag cannot leave
    // the gesture open.
    in_gesture_ = false;
    if (!controller_->HasPattern()) {
        is_drawing_ = false;
        return;
    }
    switch (tool_) {
    case kPenTool:
    case kEraserTool:
        if (is_drawing_) {
            FinishStroke();
        }
        break;
    case kAnchorTool: anchor_layer_->OnMouseRelease(event); break;
    case kVibratoTool: vibrato_layer_->OnMouseRelease(event); break;
    case kFixedBrushTool: brush_layer_->OnMouseRelease(event); break;
    default: break;
    }
}

void PitchLineEditor::StartStroke(const QPointF& pos) {
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    is_drawing_ = true;
    last_pos_ = pos;
    // The copy must be taken before the first write, as it is the source of the undo values. The
    // press itself changes nothing; writing starts with the first move.
    curve_before_ = pattern->CopyCurve(curve_types::kPitch);
    // A press left of the content counts as its first tick: tick 400 with real_pos 480 gives -80,
    // raised to 0.
    start_index_ = std::min(pattern->real_dur(), std::max(0, TickAt(pos.x()) - pattern->real_pos()));
    written_.Start(start_index_);
}

void PitchLineEditor::ExtendStroke(const QPointF& pos) {
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    QList<float>* curve = pattern->GetCurve(curve_types::kPitch);
    const int real_pos = pattern->real_pos();
    // The content's last tick: the curve's entry at the content's length lies
    // past the pattern, where no edit is redone.
    const int last = std::min(pattern->real_dur(), static_cast<int>(curve->size())) - 1;
    // i is held at both ends but j only at the upper one, since a negative j must reach the return
    // below. An empty curve makes last -1, so j is negative too and nothing is indexed.
    const int i = std::min(last, std::max(0, TickAt(last_pos_.x()) - real_pos));
    const double g = ValueAt(last_pos_.y());
    const int j = std::min(last, TickAt(pos.x()) - real_pos);
    if (j < 0) {
        // Left of the pattern: the line goes on from the last point inside.
        return;
    }
    const double d = ValueAt(pos.y());
    const bool erase = tool_ == kEraserTool;
    const float unset = curve_types::Unset(curve_types::kPitch);
    const auto write = [&](int t, double value) {
        if (erase) {
            (*curve)[t] = unset;
        } else if (curve_types::InRange(curve_types::kPitch, value)) {
            // A hand dragged past the top or bottom key leaves those ticks as they were.
            (*curve)[t] = static_cast<float>(value);
        }
    };
    written_.Include(i, j);
    // Two points on one tick are handled apart because the interpolation divides by j - i.
    if (i == j) {
        write(i, g);
    } else {
        const int low = std::min(i, j);
        const int high = std::max(i, j);
        // From the old point (i, g) to the new one (j, d), whichever way it runs.
        for (int t = low; t <= high; ++t) {
            // From (10, 60) to (14, 62), tick 12 gets 60 + 2/4 * 2 = 61. Drawn from right to left
            // both differences change sign, and the result is the same.
            write(t, g + static_cast<double>(t - i) / (j - i) * (d - g));
        }
    }
    last_pos_ = pos;
    scene_->update();
}

void PitchLineEditor::FinishStroke() {
    is_drawing_ = false;
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    const QList<float>* curve = pattern->GetCurve(curve_types::kPitch);
    end_index_ = std::min(pattern->real_dur(), std::max(0, TickAt(last_pos_.x()) - pattern->real_pos()));
    written_.Include(start_index_, end_index_);
    const int start = written_.low;
    // The curve may have changed length under the stroke; both copies are cut to
    // what each holds.
    const int count = std::min({written_.count(), static_cast<int>(curve_before_.size()) - start,
                                static_cast<int>(curve->size()) - start});
    // QList::mid takes a length of -1 as "the rest of the list", so a negative count is raised to
    // 0 to get an empty list.
    old_values_ = curve_before_.mid(start, std::max(0, count));
    new_values_ = curve->mid(start, std::max(0, count));
    // A click that wrote nothing, or a stroke over what was there, is no step.
    if (new_values_ == old_values_) {
        return;
    }
    pattern->is_dirty = true;
    // The curve already holds the new values at this point, since ExtendStroke wrote them during
    // the drag.
    emit Singleton<UndoModuleService>::Instance()->PushCommand(
        new CurveEditCommand(controller_, pattern, start, curve_types::kPitch, old_values_, new_values_));
    AudioControl* transport = Singleton<AudioControl>::Instance();
    if (transport->IsPlaying()) {
        transport->Play();
    } else {
        transport->RequestParameters(false);
    }
}

// Columns left of the content sample tick 0 and columns right of it sample real_dur(), so the grey
// line has no gap there by itself. A key of 60 at 10 px per row is stored as y = 680. The buffer
// must hold at least right - left entries.
void PitchLineEditor::FillPredicted(int left, int right) {
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    const std::shared_ptr<Work> work = ScaledXAxis::CurrentWork();
    if (work == nullptr) {
        return;
    }
    const double row = controller_->y_axis()->UnitPixels();
    for (int x = left; x < right; ++x) {
        const int t = std::min(pattern->real_dur(), std::max(0, TickAt(x) - pattern->real_pos()));
        const float u = work->CachedCurveValue(pattern->id, curve_types::kPitch, t);
        if (u > 0) {
            predicted_y_[x - left] = static_cast<float>((128.0 - u) * row);
        }
    }
}

// Unlike the predicted line, ticks outside the curve are skipped, not clamped, so the white line
// ends where the stored curve ends. Entries of 0 or less leave their column empty as well.
void PitchLineEditor::FillUser(int left, int right) {
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    const QList<float>* curve = pattern->GetCurve(curve_types::kPitch);
    const double row = controller_->y_axis()->UnitPixels();
    const int last = static_cast<int>(curve->size()) - 1;
    for (int x = left; x < right; ++x) {
        const int t = TickAt(x) - pattern->real_pos();
        if (t < 0 || t > last) {
            continue;
        }
        const float c = curve->at(t);
        if (c > 0) {
            user_y_[x - left] = static_cast<float>((128.0 - c) * row);
        }
    }
}

void PitchLineEditor::DrawForeground(QPainter* painter, const QRectF& rect) {
    if (!controller_->HasPattern() || !controller_->is_pitch_mode()) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!EditAllowed(controller_)) {
        return;
    }
    const int n = static_cast<int>(rect.width());
    if (n <= kMinimumExposedWidth) {
        return;
    }
    const std::shared_ptr<SingPattern> pattern = controller_->CurrentPattern();
    const double px = controller_->x_axis()->UnitPixels();
    // The drawn span is the overlap of the exposed strip with the playable part. At 0.5 px per
    // tick, play ticks 480 to 960 and a strip from 200 to 600 give columns 240 to 480.
    const int left = static_cast<int>(std::lround(std::max(rect.left(), pattern->PlayStartTick() * px)));
    const int right = static_cast<int>(std::lround(std::min(pattern->PlayEndTick() * px, rect.left() + rect.width())));
    if (left >= right) {
        return;
    }
    // Rounding both ends can make the span one column wider than n: a strip at 0.4 with width
    // 100.3 has n = 100 but runs from 0 to 101. The larger figure keeps the fills inside the
    // buffers.
    const int columns = std::max(n, right - left);
    predicted_y_.fill(0.0f, columns);
    user_y_.fill(0.0f, columns);

    FillPredicted(left, right);
    column_lines::Smooth(predicted_y_, right - left, 0.0f);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(kPredictedColour, 1));
    column_lines::Draw(*painter, predicted_y_, left, columns, 0.0f);

    // Filled and drawn second, so the edited line lies over the predicted one.
    FillUser(left, right);
    column_lines::Smooth(user_y_, right - left, 0.0f);
    painter->setPen(QPen(QBrush(Qt::white), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    column_lines::Draw(*painter, user_y_, left, columns, 0.0f);
    painter->restore();

    // Layers paint after the restore, without the line pens, and end up on top of both lines.
    switch (tool_) {
    case kAnchorTool: anchor_layer_->Paint(painter); break;
    case kVibratoTool: vibrato_layer_->Paint(painter); break;
    case kFixedBrushTool: brush_layer_->Paint(painter, rect); break;
    default: break;
    }
}

}  // namespace quorvel
