#pragma once

#include <memory>

#include "models/rendering/rendering_handler_interface.h"

namespace quorvel {

// The handler of a request type: 0 singing, 1 parameters, 2 seek, 3 service
// addresses, 4 interrupt, 5 release; null for any other type.
std::unique_ptr<RenderingHandlerInterface> CreateRenderingHandler(int type);

}  // namespace quorvel
