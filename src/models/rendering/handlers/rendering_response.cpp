/*
 * Builds a response event from a type, a text and an escalation value and emits it on the bus; its
 * other fields keep their defaults.
 */
#include "models/rendering/handlers/rendering_response.h"

#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_response_event.h"
#include "util/singleton.h"

namespace quorvel {

void SendRenderingResponse(int type, const QString& message, int escalated) {
    WorkRenderingResponseEvent event;
    event.type = type;
    event.escalated = escalated;
    event.message = message;
    emit Singleton<ModelProvider>::Instance()->SnRepRenderingByWorkRendering(event);
}

}  // namespace quorvel
