/*
 * Sets up the time-signature strip, whose callback emits SnInsertBeat on the track state.
 */
#include "view/track/beat_area.h"

#include "view/track/track_state.h"

namespace quorvel {

BeatArea::BeatArea(TrackState* state, QWidget* parent)
    : LaneStrip(state, parent, {QStringLiteral("BeatArea"), tr("拍号"), "preferences_beat_track", false}, [state] { emit state->SnInsertBeat(); }) {}

}  // namespace quorvel
