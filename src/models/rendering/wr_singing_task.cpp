/*
 * Carries one fragment through metadata, wave synthesis and delivery in a single run on a pool
 * thread. One RunValues passes through the steps, and an error in it ends the run through
 * ReportError. An interrupt noticed between steps ends the run without an announcement. The run
 * that finds nothing of its type left also stops the statistics and returns freed memory.
 */
#include "models/rendering/wr_singing_task.h"

#include "models/log/log_line.h"
#include "models/rendering/plugins/wr_delivery_task_plugin.h"
#include "models/rendering/plugins/wr_request_wave_data_plugin.h"
#include "models/rendering/plugins/wr_statistics_plugin.h"
#include "models/rendering/work_rendering_response_event.h"
#include "platform/heap_memory.h"

namespace quorvel {

WRSingingTask::WRSingingTask(RenderingState& state, FragmentPtr fragment)
    : WRRenderingTask(state, kTaskType, std::move(fragment)) {}

void WRSingingTask::run() {
    if (IsInterrupted()) {
        return;
    }
    RunValues values;
    if (!RequestMetaData(values)) {
        return;
    }
    auto* wave = FindPlugin<WRRequestWaveDataPlugin>(state_.plugins, WRRequestWaveDataPlugin::kName);
    if (IsInterrupted() || wave == nullptr) {
        return;
    }
    // The step writes its outcome into values by reference, and RunCallStep stores the fetched
    // reply before returning, so the error is looked at only afterwards.
    RunCallStep([&](const FragmentPtr& working) {
        const CallRoute route = CopyRoute(WRRequestWaveDataPlugin::kName);
        wave->RequestWaveData(CopyRequestId(), route.stub, working, values.error_code, values.grpc_code,
                              values.error_text, route.readiness);
    });
    if (!ReportError(values)) {
        return;
    }
    auto* delivery = FindPlugin<WRDeliveryTaskPlugin>(state_.plugins, WRDeliveryTaskPlugin::kName);
    if (IsInterrupted() || delivery == nullptr) {
        return;
    }
    bool all_done = false;
    const bool delivered = Deliver(*delivery, values.error_code, all_done);
    // Deliver may have set error_code. The interrupt test comes first, so work stopped during
    // delivery is neither reported nor announced.
    if (IsInterrupted() || !ReportError(values)) {
        return;
    }
    Announce(delivered, kFragmentSungResponse, all_done, kSingingDoneResponse);
    if (all_done) {
        QV_DEBUG(LOG_CAT_RENDERING) << "8.5 合成类型任务全部完成...";
        if (auto* statistics = FindPlugin<WRStatisticsPlugin>(state_.plugins, WRStatisticsPlugin::kName)) {
            statistics->StopAndReset();
        }
        // The batch's replies and decoded waves were freed across the workers'
        // arenas, which would keep that memory; handed back here, off the
        // window's thread, the program holds what the sung work needs.
        HeapMemory::ReturnFreed();
    }
}

}  // namespace quorvel
