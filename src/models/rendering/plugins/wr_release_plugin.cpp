/*
 * Empties the cache, the queues, the running sets and the table, but keeps the per-type entries in
 * their maps. A task still calling then has its results dropped by DeliveryTask.
 */
#include "models/rendering/plugins/wr_release_plugin.h"

#include "models/rendering/plugins/reply_cache.h"

namespace quorvel {

void WRReleasePlugin::Release(FragmentTable& table, WaitingQueues& waiting, RunningSets& running,
                              ReplyCache& cache) {
    cache.Clear();
    for (auto& [type, queue] : waiting) {
        queue.clear();
    }
    for (auto& [type, set] : running) {
        set.clear();
    }
    table.clear();
}

}  // namespace quorvel
