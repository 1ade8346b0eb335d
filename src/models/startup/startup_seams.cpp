#include "models/startup/startup_seams.h"

namespace quorvel {

StartupSeams& StartupSeams::Get() {
    static StartupSeams seams{
        [] {},
        [] {},
        [] {},
        [] { return true; },
        [] {},
    };
    return seams;
}

}  // namespace quorvel
