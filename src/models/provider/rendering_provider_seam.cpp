/*
 * Answers the rendering bus without rendering anything: it announces readiness once its thread
 * starts, then replies to release requests and leaves other request types unanswered.
 */
#include "models/provider/rendering_provider_seam.h"

#include "models/provider/model_provider.h"
#include "util/singleton.h"

namespace quorvel {

void RenderingProviderSeam::SlThreadInit() {
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    // Connected before readiness is announced, so a request sent in response to that signal
    // already finds this slot.
    connect(bus, &ModelProvider::SnReqRenderingByWorkRendering, this, &RenderingProviderSeam::SlReqRendering);
    emit bus->SnGrpcInitSuccess();
}

void RenderingProviderSeam::SlReqRendering(WorkRenderingRequestEvent event) {
    constexpr int kReleaseRequest = 5;
    constexpr int kReleasedResponse = 3;
    if (event.type == kReleaseRequest) {
        WorkRenderingResponseEvent response;
        response.type = kReleasedResponse;
        emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(response);
    }
}

}  // namespace quorvel
