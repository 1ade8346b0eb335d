/*
 * Carries one fragment through the metadata calls, the delivery and the announcement. The calls
 * and the delivery come from WRRenderingTask; this code sets their order and checks for an
 * interruption between them, so a stopped task ends at the next step.
 */
#include "models/rendering/wr_parameter_task.h"

#include "models/log/log_line.h"
#include "models/rendering/plugins/wr_delivery_task_plugin.h"
#include "models/rendering/work_rendering_response_event.h"

namespace quorvel {

WRParameterTask::WRParameterTask(RenderingState& state, FragmentPtr fragment)
    : WRRenderingTask(state, kTaskType, std::move(fragment)) {}

void WRParameterTask::run() {
    if (IsInterrupted()) {
        return;
    }
    RunValues values;
    // False means either that work was stopped or that ReportError has dealt with the failure, so
    // nothing is left to do here.
    if (!RequestMetaData(values)) {
        return;
    }
    auto* delivery = FindPlugin<WRDeliveryTaskPlugin>(state_.plugins, WRDeliveryTaskPlugin::kName);
    if (IsInterrupted() || delivery == nullptr) {
        return;
    }
    bool all_done = false;
    // The parameter delivery has no failing part.
    int unused_error = 0;
    const bool delivered = Deliver(*delivery, unused_error, all_done);
    std::int64_t audio_fragment_id = -1;
    {
        // The fragment is shared with the rendering thread, so even this read for the log takes
        // the lock.
        std::lock_guard<std::mutex> guard(state_.lock);
        audio_fragment_id = fragment_->AudioFragmentId();
    }
    QV_DEBUG(LOG_CAT_RENDERING) << "7.4 Fragment " << fragment_->HashId() << " 参数交付完成，Audio Id："
                                << audio_fragment_id;
    // An interruption this late leaves the delivery in place and only suppresses the answers.
    if (IsInterrupted()) {
        return;
    }
    Announce(delivered, kFragmentParametersResponse, all_done, kParametersDoneResponse);
    if (all_done) {
        QV_DEBUG(LOG_CAT_RENDERING) << "7.5 参数类型任务全部完成...";
    }
}

}  // namespace quorvel
