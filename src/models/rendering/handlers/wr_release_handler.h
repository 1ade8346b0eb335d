#pragma once

#include "models/rendering/rendering_handler_interface.h"

namespace quorvel {

// Request type 5: stops all work, empties the pipeline and confirms with
// response 3, which a work load and the closing window wait for.
class WRReleaseHandler : public RenderingHandlerInterface {
public:
    void handle(const QVariantMap& params, RenderingState& state) override;
};

}  // namespace quorvel
