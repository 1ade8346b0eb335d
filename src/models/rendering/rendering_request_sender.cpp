#include "models/rendering/rendering_request_sender.h"

#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_request_event.h"
#include "util/singleton.h"

namespace quorvel {

void SendRenderingRequest(int type, QVariantMap params) {
    WorkRenderingRequestEvent event;
    event.type = type;
    event.params = std::move(params);
    emit Singleton<ModelProvider>::Instance()->SnReqRenderingByWorkRendering(event);
}

}  // namespace quorvel
