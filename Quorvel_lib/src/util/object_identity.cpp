/*
 * Numbers objects from one atomic counter.
 */
#include "util/object_identity.h"

#include <atomic>

namespace quorvel {

std::int64_t NextObjectIdentity() {
    static std::atomic<std::int64_t> last{0};
    // Relaxed order still gives each call a distinct number, starting at 1.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace quorvel
