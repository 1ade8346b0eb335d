#pragma once

namespace quorvel {

// Height of the control lanes above the track rows: 32 px per shown lane plus a
// 2 px top margin. Without force a closed area is 0 high. The settings are read
// afresh at every call.
int ControlAreaHeight(bool force);

}  // namespace quorvel
