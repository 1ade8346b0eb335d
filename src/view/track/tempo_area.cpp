/*
 * Builds the tempo lane's header strip, whose insert action emits SnInsertTempo for TempoAreaOp to
 * handle.
 */
#include "view/track/tempo_area.h"

#include "view/track/track_state.h"

namespace quorvel {

TempoArea::TempoArea(TrackState* state, QWidget* parent)
    : LaneStrip(state, parent, {QStringLiteral("TempoArea"), tr("曲速"), "preferences_tempo_track", false}, [state] { emit state->SnInsertTempo(); }) {}

}  // namespace quorvel
