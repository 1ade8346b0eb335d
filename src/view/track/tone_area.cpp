/*
 * Builds the key lane's header strip, whose insert action emits SnInsertTone for ToneAreaOp.
 */
#include "view/track/tone_area.h"

#include "view/track/track_state.h"

namespace quorvel {

ToneArea::ToneArea(TrackState* state, QWidget* parent)
    : LaneStrip(state, parent, {QStringLiteral("ToneArea"), tr("调号"), "preferences_tone_track", false}, [state] { emit state->SnInsertTone(); }) {}

}  // namespace quorvel
