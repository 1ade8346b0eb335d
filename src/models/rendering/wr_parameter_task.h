#pragma once

#include "models/rendering/wr_rendering_task.h"

namespace quorvel {

// Task type 1: base (or rap) and addition metadata of one fragment, delivered to
// the song model; no wave.
class WRParameterTask : public WRRenderingTask {
public:
    static constexpr int kTaskType = 1;
    WRParameterTask(RenderingState& state, FragmentPtr fragment);

    void run() override;
};

}  // namespace quorvel
