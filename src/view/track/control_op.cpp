/*
 * Gives the lane operators their shared access to the axes, the playhead, the view and the current
 * work. The work is fetched afresh at each call and not stored, so a newly opened one is picked
 * up.
 */
#include "view/track/control_op.h"

#include <cmath>

#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "view/common/dialog_seams.h"
#include "view/edit/audio/audio_control.h"
#include "view/graphics/scaled_x_axis.h"
#include "view/track/track_state.h"
#include "view/track/track_widget.h"
#include "works/bean/work.h"

namespace quorvel {

ControlOp::ControlOp(TrackState* state, QObject* parent)
    : QObject(parent), state_(state), y_axis_(state->y_axis()), x_axis_(state->x_axis()) {}

double ControlOp::PixelsPerTick() const { return x_axis_->UnitPixels(); }

int ControlOp::TickDelta(double from_x, double to_x) const {
    // Truncating each end keeps the delta in step with whole tick positions. At 0.5 pixels per
    // tick, 10.4 to 12.5 gives 25 - 20 = 5, whereas dividing the distance of 2.1 would give 4.
    const double pixels = PixelsPerTick();
    return static_cast<int>(to_x / pixels) - static_cast<int>(from_x / pixels);
}

int ControlOp::PlayheadTick() const {
    const std::shared_ptr<Work> work = CurrentWork();
    // Without a work the playhead counts as tick 0.
    return work == nullptr ? 0 : work->TimeToTick(Singleton<AudioControl>::Instance()->play_pos());
}

void ControlOp::SetViewCursor(Qt::CursorShape shape) const {
    // The state may have no view, in which case the cursor and repaint helpers do nothing.
    if (state_->view() != nullptr) {
        state_->view()->viewport()->setCursor(shape);
    }
}

void ControlOp::UnsetViewCursor() const {
    if (state_->view() != nullptr) {
        state_->view()->viewport()->unsetCursor();
    }
}

void ControlOp::RepaintView() const {
    if (state_->view() != nullptr) {
        state_->view()->viewport()->update();
    }
}

void ControlOp::Toast(int level, const QString& text) { DialogSeams::Get().toast(level, text); }

std::shared_ptr<Work> ControlOp::CurrentWork() { return Singleton<UserWorkCenter>::Instance()->CurrentWork(); }

}  // namespace quorvel
