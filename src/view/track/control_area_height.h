#pragma once

namespace quorvel {

// One control lane's height, and the margin above the first lane.
inline constexpr int kControlLaneHeight = 32;
inline constexpr int kControlLaneTopMargin = 2;

// Height of the control lanes above the track rows: a lane height per shown lane
// plus the top margin. Without force a closed area is 0 high. The settings are read
// afresh at every call.
int ControlAreaHeight(bool force);

}  // namespace quorvel
