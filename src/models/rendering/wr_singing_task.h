#pragma once

#include "models/rendering/wr_rendering_task.h"

namespace quorvel {

// Task type 0: base (or rap) metadata, addition metadata and wave of one
// fragment, then its delivery to the song model and the audio engine.
class WRSingingTask : public WRRenderingTask {
public:
    static constexpr int kTaskType = 0;
    WRSingingTask(RenderingState& state, FragmentPtr fragment);

    void run() override;
};

}  // namespace quorvel
