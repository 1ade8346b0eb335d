#pragma once

#include "view/track/lane_strip.h"

namespace quorvel {

// The header strip of the "标记" lane.
class MarkArea : public LaneStrip {
    Q_OBJECT
public:
    MarkArea(TrackState* state, QWidget* parent);
};

}  // namespace quorvel
