/*
 * Maps the numeric request type to a new handler object owned by the caller. Each call builds
 * another one, so state a handler keeps between requests lasts only if the caller stores it, as
 * WorkRenderingProvider does.
 */
#include "models/rendering/rendering_handler_factory.h"

#include "models/rendering/handlers/wr_change_url_handler.h"
#include "models/rendering/handlers/wr_parameter_handler.h"
#include "models/rendering/handlers/wr_release_handler.h"
#include "models/rendering/handlers/wr_seek_pos_handler.h"
#include "models/rendering/handlers/wr_shutdown_handler.h"
#include "models/rendering/handlers/wr_singing_handler.h"

namespace quorvel {

std::unique_ptr<RenderingHandlerInterface> CreateRenderingHandler(int type) {
    switch (type) {
        case 0:
            return std::make_unique<WRSingingHandler>();
        case 1:
            return std::make_unique<WRParameterHandler>();
        case 2:
            return std::make_unique<WRSeekPosHandler>();
        case 3:
            return std::make_unique<WRChangeUrlHandler>();
        case 4:
            return std::make_unique<WRShutdownHandler>();
        case 5:
            return std::make_unique<WRReleaseHandler>();
        // WorkRenderingProvider::GetHandler passes this null on without storing it.
        default:
            return nullptr;
    }
}

}  // namespace quorvel
