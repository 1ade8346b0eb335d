#pragma once

#include "models/rendering/rendering_handler_interface.h"

namespace quorvel {

// Request type 2: the play position moved; the waiting fragments are put in the
// new order around it. The scheduler meets the order when it next takes one.
class WRSeekPosHandler : public RenderingHandlerInterface {
public:
    void handle(const QVariantMap& params, RenderingState& state) override;
};

}  // namespace quorvel
