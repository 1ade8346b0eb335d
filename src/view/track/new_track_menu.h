#pragma once

class QMenu;

namespace quorvel {

class TrackState;

// The new-track entries the header column offers in its add button's menu and
// in its empty space: singing, audio, and rap when a rap singer is available.
void AddNewTrackActions(QMenu* menu, TrackState* state);

}  // namespace quorvel
