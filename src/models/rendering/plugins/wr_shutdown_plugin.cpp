/*
 * Takes waiting and running fragments out of the shared queues and sets, for one track, one
 * pattern or all. Removing a running entry does not stop its call; DeliveryTask later finds the id
 * gone and drops the results.
 */
#include "models/rendering/plugins/wr_shutdown_plugin.h"

#include "models/log/log_line.h"

namespace quorvel {

namespace {

// An absent key gives -1, so a target id of -1 in the map means no target as well.
qint64 TargetParam(const QVariantMap& params, const char* key) {
    const auto found = params.constFind(QLatin1String(key));
    return found == params.constEnd() ? -1 : found->toLongLong();
}

template <typename Matches>
void RemoveMatching(WaitingQueues& waiting, RunningSets& running, Matches matches) {
    for (auto& [type, queue] : waiting) {
        queue.removeIf([&](const FragmentPtr& fragment) { return matches(fragment->PatternId()); });
    }
    for (auto& [type, set] : running) {
        for (auto it = set.begin(); it != set.end();) {
            it = matches(it->second->PatternId()) ? set.erase(it) : std::next(it);
        }
    }
}

}  // namespace

void WRShutdownPlugin::Shutdown(const QVariantMap& params, WaitingQueues& waiting, RunningSets& running,
                                std::atomic_bool& shutdown_flag) {
    const qint64 track = TargetParam(params, "target_track_id");
    const qint64 pattern = TargetParam(params, "target_pattern_id");
    // The track wins when both targets are given: track 3 with pattern 7 removes all fragments of
    // track 3, whatever their pattern.
    if (track != -1) {
        RemoveMatching(waiting, running, [track](const PatternID& id) { return id.track_id == track; });
        QV_DEBUG(LOG_CAT_RENDERING) << "开始打断任务：打断指定Track：" << track;
    } else if (pattern == -1) {
        // The flag is raised only when everything is interrupted, since it names no target and
        // would stop tasks of other patterns too.
        shutdown_flag.exchange(true);
        for (auto& [type, queue] : waiting) {
            queue.clear();
        }
        for (auto& [type, set] : running) {
            set.clear();
        }
        QV_DEBUG(LOG_CAT_RENDERING) << "开始打断任务：打断全部";
    } else {
        RemoveMatching(waiting, running, [pattern](const PatternID& id) { return id.pattern_id == pattern; });
        QV_DEBUG(LOG_CAT_RENDERING) << "开始打断任务：打断指定Pattern：" << pattern;
    }
}

}  // namespace quorvel
