/*
 * Holds the one shared set of start-up hooks, made on first use in field order.
 */
#include "models/startup/startup_seams.h"

#include "util/pinyin/pinyin.h"

namespace quorvel {

StartupSeams& StartupSeams::Get() {
    static StartupSeams seams{
        [] { LoadPronunciationTables(); },
        [] { return true; },
        [] {},
    };
    return seams;
}

}  // namespace quorvel
