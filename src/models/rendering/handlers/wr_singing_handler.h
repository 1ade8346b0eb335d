#pragma once

#include "models/rendering/handlers/wr_pattern_request_handler.h"

namespace quorvel {

// Request type 0: sing, optionally for an audio export ("export_audio").
class WRSingingHandler : public WRPatternRequestHandler {
public:
    explicit WRSingingHandler(std::chrono::milliseconds export_token_wait = kExportTokenWait)
        : WRPatternRequestHandler({0, "5", "是", "否", true}, export_token_wait) {}
};

}  // namespace quorvel
