#pragma once

#include "view/track/lane_strip.h"

namespace quorvel {

// The header strip of the "曲速" lane.
class TempoArea : public LaneStrip {
    Q_OBJECT
public:
    TempoArea(TrackState* state, QWidget* parent);
};

}  // namespace quorvel
