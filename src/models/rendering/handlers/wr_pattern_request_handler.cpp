/*
 * Turns a work snapshot into queued fragments, for parameter and singing requests alike. After the
 * token check, handle splits marked or unknown patterns without the lock. Then, under state.lock,
 * it merges the result into the fragment table, computes ids, consults the cache, queues and
 * sorts. With the lock released it posts the span changes, reconnects failed endpoints and wakes
 * the threads waiting on state.wake. variant_ selects the task type, the log texts and the closing
 * response. A request refused for its token or a missing singer calls RestoreDirty on the snapshot
 * before it returns.
 */
#include "models/rendering/handlers/wr_pattern_request_handler.h"

#include <QUuid>
#include <thread>
#include <vector>

#include "models/account/user_account.h"
#include "models/export/app_config_center.h"
#include "models/log/log_line.h"
#include "models/rendering/handlers/pattern_progress_post.h"
#include "models/rendering/handlers/rendering_response.h"
#include "models/rendering/plugins/fragment_hashes.h"
#include "models/rendering/plugins/wr_cached_plugin.h"
#include "models/rendering/plugins/wr_cleaning_pattern_group_plugin.h"
#include "models/rendering/plugins/wr_enqueue_task_plugin.h"
#include "models/rendering/plugins/wr_merge_fragment_plugin.h"
#include "models/rendering/plugins/wr_pattern_info_plugin.h"
#include "models/rendering/plugins/wr_quantified_plugin.h"
#include "models/rendering/plugins/wr_sort_plugin.h"
#include "models/rendering/plugins/wr_split_plugin.h"
#include "models/rendering/plugins/wr_statistics_plugin.h"
#include "models/rendering/work_snapshot_param.h"
#include "util/singleton.h"
#include "works/bean/sing_pattern.h"
#include "works/bean/work.h"
#include "works/singer/singer_registry.h"

namespace quorvel {
namespace {

constexpr char kExportKey[] = "export_audio";
constexpr char kPlayPosKey[] = "play_pos";
const char* const kTokenBusyMessage = "账户信息刷新中，请稍后重试";
const char* const kMissingSingerMessage = "歌手不存在，请尝试更换歌手后再进行创作";

// The fragments of one pattern for this request, either taken over from the table or newly split.
struct Group {
    FragmentList fragments;
    // Decides in the locked part whether merging, clearing the spans and updating the pattern info
    // are done for this pattern.
    bool was_split = false;
};

// A type without an entry counts as empty. Tasks already running count as work left, so an empty
// queue alone is not enough. The caller must hold state.lock.
bool IsEmptyTask(int type, const WaitingQueues& waiting, const RunningSets& running) {
    const auto queue = waiting.find(type);
    const auto set = running.find(type);
    return (queue == waiting.end() || queue->second.isEmpty()) && (set == running.end() || set->second.empty());
}

// A render after a failed call tries the service at once instead of failing
// until the channel's reconnect backoff has passed.
void ReconnectFailedEndpoints(RenderingState& state) {
    // Copied out so that ReconnectIfFailed runs without the lock. The shared pointers keep an
    // endpoint alive even if its table entry is replaced meanwhile.
    std::vector<std::shared_ptr<SynthesisEndpoint>> endpoints;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        for (const auto& [entry, endpoint] : state.stubs) {
            endpoints.push_back(endpoint);
        }
    }
    for (const std::shared_ptr<SynthesisEndpoint>& endpoint : endpoints) {
        endpoint->ReconnectIfFailed();
    }
}

}  // namespace

// Blocks the calling thread, looking every 20 ms, until the refresh ends or export_token_wait_ has
// passed. It must not be called with state.lock held, or the other users of the lock would stall
// as long.
bool WRPatternRequestHandler::WaitForTokenRefresh() const {
    const UserAccount* account = Singleton<UserAccount>::Instance();
    const auto deadline = std::chrono::steady_clock::now() + export_token_wait_;
    while (account->is_refreshing()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Sends the refusal itself when it returns false: type 8 with a message once an export has waited
// in vain, type 1 for other requests. The caller must not answer again.
bool WRPatternRequestHandler::PassTokenCheck(bool is_export) const {
    if (!Singleton<UserAccount>::Instance()->is_refreshing()) {
        return true;
    }
    // An export has nobody to press play again, so it waits for the refresh and
    // then fails loudly instead of never answering.
    if (variant_.is_singing && is_export) {
        if (WaitForTokenRefresh()) {
            return true;
        }
        QV_DEBUG(LOG_CAT_RENDERING) << variant_.log_stage << ".0 用户Token正在刷新中";
        SendRenderingResponse(8, QString::fromUtf8(kTokenBusyMessage));
        return false;
    }
    if (variant_.is_singing) {
        SendRenderingResponse(1);
        QV_DEBUG(LOG_CAT_RENDERING) << variant_.log_stage << ".0 用户Token正在刷新中";
    } else {
        QV_DEBUG(LOG_CAT_RENDERING) << variant_.log_stage << ".0 用户Token正在刷新中";
        SendRenderingResponse(1);
    }
    return false;
}

void WRPatternRequestHandler::handle(const QVariantMap& params, RenderingState& state) {
    const char* stage = variant_.log_stage;
    // The presence of the key counts, not its value, and a parameter request is never an export
    // even when it carries the key.
    const bool is_export = variant_.is_singing && params.contains(kExportKey);
    const bool answers_progress = !is_export;
    const WorkSnapshotPtr snapshot = WorkSnapshotFromParams(params);

    QV_DEBUG(LOG_CAT_RENDERING) << stage
                                << (variant_.is_singing ? ".0 请求合成Handler开始执行" : ".0 请求参数Handler开始执行");
    if (!PassTokenCheck(is_export)) {
        if (snapshot != nullptr) {
            snapshot->RestoreDirty();
        }
        return;
    }
    // An export gets neither type 0 nor type 1 from this handler; it hears 8 on a refusal, or 6 if
    // nothing is left to render.
    if (answers_progress) {
        SendRenderingResponse(0);
    }
    // Set only past the token check, so a request refused there leaves the previous snapshot in
    // place.
    state.work_snapshot = snapshot;

    const PluginTable& plugins = state.plugins;
    // Each of these pointers may be null; every use below tests for it and skips the step.
    auto* quantify = FindPlugin<WRQuantifiedPlugin>(plugins, WRQuantifiedPlugin::kName);
    auto* split = FindPlugin<WRSplitPlugin>(plugins, WRSplitPlugin::kName);
    auto* cleaning = FindPlugin<WRCleaningPatternGroupPlugin>(plugins, WRCleaningPatternGroupPlugin::kName);
    auto* merge = FindPlugin<WRMergeFragmentPlugin>(plugins, WRMergeFragmentPlugin::kName);
    auto* pattern_info = FindPlugin<WRPatternInfoPlugin>(plugins, WRPatternInfoPlugin::kName);
    auto* cached = FindPlugin<WRCachedPlugin>(plugins, WRCachedPlugin::kName);
    auto* enqueue = FindPlugin<WREnqueueTaskPlugin>(plugins, WREnqueueTaskPlugin::kName);
    auto* sort = FindPlugin<WRSortPlugin>(plugins, WRSortPlugin::kName);
    auto* statistics = FindPlugin<WRStatisticsPlugin>(plugins, WRStatisticsPlugin::kName);

    QV_DEBUG(LOG_CAT_RENDERING) << stage << ".1 检测被标脏的Pattern：";
    // Quantifying and splitting, the costly part, read only the snapshot and run
    // without the lock. Only this thread changes the fragment table, so looking
    // an entry up here needs no lock either.
    std::map<PatternID, Group> groups;
    // Set by the first pattern that is split. With three patterns of which one is dirty, two keep
    // their stored fragments, one is split, and the request gets a single new id. If none is
    // split, the old id stays and the statistics are not started.
    bool new_request = false;
    // Used when there is no snapshot: the loop does nothing and groups stays empty, which is why
    // the locked loop can use snapshot without testing it.
    const QList<WorkSnapshot::PatternEntry> no_patterns;
    for (const WorkSnapshot::PatternEntry& entry : snapshot != nullptr ? snapshot->patterns() : no_patterns) {
        const std::shared_ptr<SingPattern>& pattern = entry.copy;
        const PatternID& id = pattern->id;
        const auto known = state.fragments.find(id);
        // A pattern without fragments after a release or an emptying address
        // change is split again even though no edit marked it.
        const bool needs_split = pattern->is_dirty || known == state.fragments.end();
        if (!needs_split) {
            QV_DEBUG(LOG_CAT_RENDERING) << stage << ".3 Pattern " << id.pattern_id << " 分片完整";
            // The iterator is valid here, since a pattern missing from the table always needs a
            // split.
            groups[id] = Group{known->second, false};
            continue;
        }
        QV_DEBUG(LOG_CAT_RENDERING) << stage << ".2 Pattern " << id.pattern_id << " 被标脏";
        // One missing singer ends the whole request. This happens before the locked part, so the
        // fragment table and the queues are still untouched, and fragments split for earlier
        // patterns are dropped with groups.
        if (!Singleton<SingerRegistry>::Instance()->Contains(pattern->singer_id())) {
            snapshot->RestoreDirty();
            SendRenderingResponse(8, QString::fromUtf8(kMissingSingerMessage));
            return;
        }
        if (!new_request) {
            new_request = true;
            const QString request_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            std::lock_guard<std::mutex> guard(state.lock);
            state.request_id = request_id;
        }
        Group group{{}, true};
        if (quantify != nullptr && split != nullptr) {
            for (const FragmentPtr& fragment : split->Split(quantify->Quantified(snapshot->timing(), pattern))) {
                // Records the timing the fragment was split with, as the next request replaces
                // state.work_snapshot.
                fragment->timebase = snapshot->timing();
                group.fragments.append(fragment);
            }
        }
        QV_DEBUG(LOG_CAT_RENDERING) << stage << ".3 Pattern " << id.pattern_id
                                    << " 分片完成，数量：" << group.fragments.size();
        groups[id] = std::move(group);
    }

    PatternProgressPost progress;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        // Cleaning is given the stored table and the one this request wants, so it has to run
        // before the loop below overwrites the stored entries.
        FragmentTable current;
        for (const auto& [id, group] : groups) {
            current[id] = group.fragments;
        }
        if (cleaning != nullptr) {
            cleaning->CleaningPatternGroup(state.fragments, current);
        }
        QV_DEBUG(LOG_CAT_RENDERING) << stage << ".4 开始对Pattern分片处理：合并->缓存->入队";
        const int rate = merge != nullptr ? merge->IdSampleRate() : 0;
        for (auto& [id, group] : groups) {
            const WorkSnapshot::PatternEntry* entry = snapshot->Find(id);
            if (entry == nullptr) {
                continue;
            }
            SingPattern& pattern = *entry->copy;
            QV_DEBUG(LOG_CAT_RENDERING) << stage << ".5 Pattern " << id.pattern_id << " 开始整理，is_dirty："
                                        << (group.was_split ? variant_.dirty_text : variant_.clean_text)
                                        << "，分片数量：" << group.fragments.size();
            if (group.was_split) {
                if (merge != nullptr) {
                    // Runs while the table still holds the pattern's old fragments; the assignment
                    // to state.fragments[id] below replaces them.
                    merge->MergeFragment(id, state.fragments, group.fragments);
                }
                pattern.ClearFragmentStates();
            }
            state.fragments[id] = group.fragments;
            QV_DEBUG(LOG_CAT_RENDERING) << stage << ".6 Pattern " << id.pattern_id
                                        << " 整理完成，开始重新计算Id->缓存->入队";
            // Both start afresh for each pattern, so nothing is carried from the end of one
            // pattern into the next.
            double previous_end = 0.0;
            int gap_counter = 0;
            for (qsizetype i = 0; i < group.fragments.size(); ++i) {
                const FragmentPtr& fragment = group.fragments[i];
                // The ids come first: the cache lookup needs ContentHash and the progress flags
                // need HashId.
                StoreFragmentIds(*fragment, ComputeFragmentIds(*fragment, rate));
                QV_DEBUG(LOG_CAT_RENDERING) << stage << ".7 Fragment Hash Id：" << fragment->HashId()
                                            << "，Cache Id：" << fragment->ContentHash();
                if (group.was_split && pattern_info != nullptr) {
                    pattern_info->UpdatePatternInfo(pattern, *fragment, previous_end, gap_counter,
                                                    i == group.fragments.size() - 1, snapshot->timing().get());
                }
                if (cached != nullptr) {
                    // The code is not looked at afterwards; whether the lookup helped is judged
                    // from the fragment itself by IsComplete.
                    int error_code = 0;
                    cached->LoadCache(state.cache, *fragment, fragment->ContentHash(), error_code);
                }
                // Taken after the cache lookup, so that a fragment filled from the cache counts as
                // complete.
                const bool complete = WREnqueueTaskPlugin::IsComplete(*fragment);
                if (complete && variant_.is_singing) {
                    // A re-split pattern's spans go over whole below; the copy of a
                    // clean one holds none, so its flag goes to the pattern itself.
                    if (group.was_split) {
                        pattern.FlagFragment(fragment->HashId());
                    } else {
                        progress.Flag(entry->source, fragment->HashId());
                    }
                }
                if (enqueue != nullptr) {
                    // Called for complete fragments too. It works on the waiting queues and the
                    // running sets, so it needs the lock held here.
                    enqueue->EmitFragmentToTaskQueue(variant_.task_type, state.waiting, state.running, fragment);
                }
                QV_DEBUG(LOG_CAT_RENDERING) << stage << ".8 Fragment " << fragment->HashId()
                                            << " 处理完成，当前状态：" << (complete ? "完成" : "未完成");
            }
            if (group.was_split) {
                // Sent after the loop, when the copy holds the spans and flags of all its
                // fragments.
                progress.Replace(entry->source, pattern.fragment_states());
            }
        }
        // Sorted once, after every pattern has been queued. The play position is set first so that
        // this sort already uses it.
        if (sort != nullptr) {
            if (params.contains(kPlayPosKey)) {
                sort->SetPlayPos(params.value(kPlayPosKey).toDouble());
            }
            sort->Sort(state.waiting);
        }
    }
    // Posted outside the lock; this only queues the changes, and the patterns themselves are
    // touched later on the application's thread.
    progress.Post();

    if (new_request && variant_.is_singing && statistics != nullptr) {
        statistics->Start();
    }
    // Done before the wake-up, so that calls started by the woken threads come after the reconnect
    // attempt.
    ReconnectFailedEndpoints(state);
    // Cleared before the notification, or a woken thread could still find the stop flag set.
    state.shutdown.store(false);
    state.wake.notify_all();

    if (answers_progress) {
        SendRenderingResponse(1);
    }
    bool nothing_left = false;
    {
        // The lock is taken again because woken threads may already be changing the queues and
        // running sets.
        std::lock_guard<std::mutex> guard(state.lock);
        nothing_left = IsEmptyTask(variant_.task_type, state.waiting, state.running);
    }
    // Reached when no task of this type is waiting or running, for instance when nothing had to be
    // queued. The closing response is then sent from here: 6 for singing, 7 for parameters.
    if (nothing_left) {
        SendRenderingResponse(variant_.is_singing ? 6 : 7);
        QV_DEBUG(LOG_CAT_RENDERING) << stage
                                    << (variant_.is_singing ? ".9 合成类型任务全部完成..." : ".9 参数类型任务全部完成...");
        return;
    }
    // Counts only exports that still have singing tasks waiting or running; one with nothing left
    // has returned above.
    if (is_export) {
        Singleton<AppConfigCenter>::Instance()->CountExportRender();
    }
}

}  // namespace quorvel
