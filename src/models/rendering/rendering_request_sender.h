#pragma once

#include <QVariantMap>

namespace quorvel {

// Sends a rendering request on the provider bus from the GUI thread. Singing (0)
// and parameter (1) requests carry a read-only snapshot of the current work taken
// here, on the GUI thread, so the rendering thread never reads patterns that the
// editor is changing. Until the singer list has arrived, such a request for a
// work with a singer not yet known waits (SingerWaitGate).
void SendRenderingRequest(int type, QVariantMap params = {});

}  // namespace quorvel
