/*
 * Writes the message before deciding: with NDEBUG it returns unless the environment variable
 * exists, otherwise it aborts the process.
 */
#include "util/singleton.h"

#include <cstdio>
#include <cstdlib>

namespace quorvel::singleton_detail {

void ReportLateCall(const char* type_name) {
    std::fprintf(stderr, "Singleton of %s asked for after its owner's end\n", type_name);
#ifdef NDEBUG
    if (std::getenv("QUORVEL_ABORT_ON_LATE_SINGLETON") == nullptr) {
        return;
    }
#endif
    std::abort();
}

}  // namespace quorvel::singleton_detail
