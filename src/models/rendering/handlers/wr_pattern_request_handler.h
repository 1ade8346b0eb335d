#pragma once

#include <chrono>

#include "models/rendering/rendering_handler_interface.h"

namespace quorvel {

// The procedure shared by the singing and the parameter request: bring the
// fragment table up to date with the work snapshot the request carries, fill
// what the reply cache knows, queue the rest around the play position and wake
// the scheduler. The two requests differ only in the points of `Variant`.
class WRPatternRequestHandler : public RenderingHandlerInterface {
public:
    // How long an export waits for a token refresh in flight before it gives up.
    static constexpr std::chrono::milliseconds kExportTokenWait{10000};

    void handle(const QVariantMap& params, RenderingState& state) override;

protected:
    struct Variant {
        int task_type;            // 0 singing, 1 parameters
        const char* log_stage;    // "5" singing, "4" parameters
        const char* dirty_text;   // shown for a re-split pattern
        const char* clean_text;
        bool is_singing;
    };

    WRPatternRequestHandler(Variant variant, std::chrono::milliseconds export_token_wait)
        : variant_(variant), export_token_wait_(export_token_wait) {}

private:
    // True once the token is usable; answers the request itself when it is not.
    bool PassTokenCheck(bool is_export) const;
    bool WaitForTokenRefresh() const;

    Variant variant_;
    std::chrono::milliseconds export_token_wait_;
};

}  // namespace quorvel
