#pragma once

#include <QVariantMap>

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// Serves one type of rendering request on the rendering thread. A handler is
// created on the first request of its type and kept for the provider's life, so
// state it keeps (repeat counters) carries across requests.
class RenderingHandlerInterface {
public:
    virtual ~RenderingHandlerInterface() = default;
    // Takes `state.lock` for what it changes; never holds it while it emits.
    virtual void handle(const QVariantMap& params, RenderingState& state) = 0;
};

}  // namespace quorvel
