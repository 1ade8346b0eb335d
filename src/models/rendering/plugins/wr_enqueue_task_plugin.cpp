/*
 * Decides whether a fragment joins the waiting queue of a task type. A fragment that holds all its
 * replies is left out, and so is one whose hash is already waiting or running under that type; the
 * others go to the back of the queue.
 */
#include "models/rendering/plugins/wr_enqueue_task_plugin.h"

#include "models/log/log_line.h"

namespace quorvel {

namespace {

QString TypeName(int type) {
    switch (type) {
        case 0:
            return QStringLiteral("歌声合成");
        case 1:
            return QStringLiteral("请求参数");
        default:
            return {};
    }
}

}  // namespace

bool WREnqueueTaskPlugin::IsComplete(const FragmentFeature& fragment) {
    // The wave reply counts by pointer, so the empty one left after delivery still makes a
    // fragment complete.
    const bool has_base = fragment.is_rap ? fragment.rap_reply != nullptr : fragment.base_reply != nullptr;
    return has_base && fragment.addition_reply != nullptr && fragment.wave_reply != nullptr;
}

void WREnqueueTaskPlugin::EmitFragmentToTaskQueue(int type, WaitingQueues& waiting, const RunningSets& running,
                                                  const FragmentPtr& fragment) {
    if (IsComplete(*fragment)) {
        QV_DEBUG(LOG_CAT_RENDERING) << "Fragment " << fragment->HashId() << " 已完成：" << TypeName(type);
    } else if (IsQueuedOrRunning(type, waiting, running, fragment->HashId())) {
        QV_DEBUG(LOG_CAT_RENDERING) << "Fragment " << fragment->HashId() << " 已存在任务池中：" << TypeName(type);
    } else {
        waiting[type].append(fragment);
        QV_DEBUG(LOG_CAT_RENDERING) << "Fragment " << fragment->HashId() << " 入队：" << TypeName(type);
    }
}

bool WREnqueueTaskPlugin::IsQueuedOrRunning(int type, WaitingQueues& waiting, const RunningSets& running,
                                            std::uint64_t hash_id) const {
    // Pending is judged per type, so a hash waiting under type 1 can still be queued for type 0.
    // The index creates an empty queue for a new type.
    for (const FragmentPtr& queued : waiting[type]) {
        if (queued->HashId() == hash_id) {
            return true;
        }
    }
    const auto set = running.find(type);
    return set != running.end() && set->second.count(hash_id) > 0;
}

}  // namespace quorvel
