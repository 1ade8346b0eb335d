#include "models/rendering/handlers/wr_release_handler.h"

#include "models/log/log_line.h"
#include "models/rendering/handlers/pipeline_emptier.h"
#include "models/rendering/handlers/rendering_response.h"

namespace quorvel {

void WRReleaseHandler::handle(const QVariantMap& params, RenderingState& state) {
    QV_DEBUG(LOG_CAT_RENDERING) << "10.0 释放 Work Rendering 资源...";
    StopAndEmptyPipeline(params, state);
    // Everything the running calls would fetch was just forgotten. Counted before
    // the cancel, so each cancelled task sees it had been released.
    state.releases.fetch_add(1);
    state.calls.CancelAll();
    SendRenderingResponse(3);
}

}  // namespace quorvel
