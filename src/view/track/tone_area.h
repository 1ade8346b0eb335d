#pragma once

#include "view/track/lane_strip.h"

namespace quorvel {

// The header strip of the "调号" lane.
class ToneArea : public LaneStrip {
    Q_OBJECT
public:
    ToneArea(TrackState* state, QWidget* parent);
};

}  // namespace quorvel
