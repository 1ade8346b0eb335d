/*
 * Gives the mark lane's header strip its title, icon and add action; the action emits SnInsertMark
 * with an empty name.
 */
#include "view/track/mark_area.h"

#include "view/track/track_state.h"

namespace quorvel {

MarkArea::MarkArea(TrackState* state, QWidget* parent)
    : LaneStrip(state, parent, {QStringLiteral("MarkArea"), tr("标记"), "preferences_mark_track", true}, [state] { emit state->SnInsertMark(QString()); }) {}

}  // namespace quorvel
