#include "models/rendering/rendering_handler_factory.h"

namespace quorvel {

std::unique_ptr<RenderingHandlerInterface> CreateRenderingHandler(int /*type*/) {
    return nullptr;
}

}  // namespace quorvel
