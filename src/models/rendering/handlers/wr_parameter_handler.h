#pragma once

#include "models/rendering/handlers/wr_pattern_request_handler.h"

namespace quorvel {

// Request type 1: the predicted timing, pitch and energy, without waves.
class WRParameterHandler : public WRPatternRequestHandler {
public:
    WRParameterHandler() : WRPatternRequestHandler({1, "4", "脏", "不脏", false}, kExportTokenWait) {}
};

}  // namespace quorvel
