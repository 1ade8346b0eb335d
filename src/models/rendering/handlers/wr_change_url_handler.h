#pragma once

#include "models/rendering/rendering_handler_interface.h"

namespace quorvel {

// Request type 3: points the synthesis calls at new addresses, after stopping
// and emptying the pipeline when "clear_cache" asks for it. Calls under way
// finish on the stub they hold.
class WRChangeUrlHandler : public RenderingHandlerInterface {
public:
    void handle(const QVariantMap& params, RenderingState& state) override;
};

}  // namespace quorvel
