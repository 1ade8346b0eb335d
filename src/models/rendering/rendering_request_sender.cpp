#include "models/rendering/rendering_request_sender.h"

#include "models/provider/model_provider.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/rendering/singer_wait_gate.h"
#include "models/rendering/work_snapshot_param.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "works/bean/work.h"

namespace quorvel {

void SendRenderingRequest(int type, QVariantMap params) {
    if (Singleton<SingerWaitGate>::Instance()->Hold(type, params)) {
        return;
    }
    if (type == 0 || type == 1) {
        if (const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork()) {
            // The display caches are fitted to the patterns here, where the
            // patterns cannot change under the fitting.
            work->ResetParams();
            // Only singing takes the patterns' dirty marks: a parameter request
            // leaves them for the singing request that follows.
            params.insert(kWorkSnapshotKey, QVariant::fromValue(WorkSnapshot::Take(work, type == 0)));
        }
    }
    WorkRenderingRequestEvent event;
    event.type = type;
    event.params = std::move(params);
    emit Singleton<ModelProvider>::Instance()->SnReqRenderingByWorkRendering(event);
}

}  // namespace quorvel
