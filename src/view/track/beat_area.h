#pragma once

#include "view/track/lane_strip.h"

namespace quorvel {

// The header strip of the "拍号" lane.
class BeatArea : public LaneStrip {
    Q_OBJECT
public:
    BeatArea(TrackState* state, QWidget* parent);
};

}  // namespace quorvel
