#include "view/track/control_op.h"

#include "view/track/track_state.h"

namespace quorvel {

ControlOp::ControlOp(TrackState* state, QObject* parent)
    : QObject(parent), state_(state), y_axis_(state->y_axis()), x_axis_(state->x_axis()) {}

}  // namespace quorvel
