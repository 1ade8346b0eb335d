/*
 * Holds requests back at the sending end, before a snapshot of the work is taken.
 * SendRenderingRequest asks Hold first and stops when it returns true. Once the singer list is
 * loaded, ReleaseHeld passes the held requests through SendRenderingRequest again, so their
 * snapshot shows the work as it is then.
 */
#include "models/rendering/singer_wait_gate.h"

#include <utility>

#include "models/log/log_line.h"
#include "models/rendering/rendering_request_sender.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/singer/singer_handle.h"
#include "models/works/user_work_center.h"
#include "util/singleton.h"
#include "works/bean/sing_track.h"
#include "works/bean/work.h"
#include "works/singer/singer_registry.h"

namespace quorvel {

// The queued connection runs ReleaseHeld on the gate's own thread, which is why held_ has no lock.
SingerWaitGate::SingerWaitGate() {
    // The list is loaded on the thread that handles the account reply.
    connect(Singleton<SingerHandle>::Instance(), &SingerHandle::SnSingersLoaded, this, &SingerWaitGate::ReleaseHeld,
            Qt::QueuedConnection);
}

bool SingerWaitGate::HasUnknownSinger(const Work& work) {
    const SingerRegistry* registry = Singleton<SingerRegistry>::Instance();
    for (int i = 0; i < work.track_count(); ++i) {
        // A track that is not a sing track casts to null and is skipped.
        const auto track = std::dynamic_pointer_cast<SingTrack>(work.GetTrack(i));
        if (track != nullptr && !registry->Contains(track->ai_singer_id())) {
            return true;
        }
    }
    return false;
}

bool SingerWaitGate::Hold(int type, const QVariantMap& params) {
    if ((type != kSingingRequest && type != kParametersRequest) || Singleton<SingerHandle>::Instance()->singers_loaded()) {
        return false;
    }
    const std::shared_ptr<Work> work = Singleton<UserWorkCenter>::Instance()->CurrentWork();
    if (work == nullptr || !HasUnknownSinger(*work)) {
        return false;
    }
    // A newer request replaces the parameters but keeps the older one's place: singing A,
    // parameters, singing B goes out as singing B, parameters.
    for (QPair<int, QVariantMap>& held : held_) {
        if (held.first == type) {
            held.second = params;
            return true;
        }
    }
    QV_DEBUG(LOG_CAT_RENDERING) << "rendering request " << type << " waits for the singer list";
    held_.append({type, params});
    return true;
}

void SingerWaitGate::ReleaseHeld() {
    // Emptied before sending, because SendRenderingRequest calls Hold, which may change held_
    // during the loop.
    const QList<QPair<int, QVariantMap>> held = std::exchange(held_, {});
    for (const QPair<int, QVariantMap>& request : held) {
        SendRenderingRequest(request.first, request.second);
    }
}

}  // namespace quorvel
