#pragma once

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// Queues a fragment for a task type unless it is complete or already pending.
class WREnqueueTaskPlugin : public WRPluginInterface {
public:
    static constexpr const char* kName = "wr_enqueue_task_plugin";
    WREnqueueTaskPlugin() : WRPluginInterface(kName) {}

    static bool IsComplete(const FragmentFeature& fragment);
    void EmitFragmentToTaskQueue(int type, WaitingQueues& waiting, const RunningSets& running,
                                 const FragmentPtr& fragment);
    bool IsQueuedOrRunning(int type, WaitingQueues& waiting, const RunningSets& running,
                           std::uint64_t hash_id) const;
};

}  // namespace quorvel
