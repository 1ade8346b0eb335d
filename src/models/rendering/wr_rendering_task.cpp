/*
 * Supplies the steps that singing and parameter tasks are built from. RequestMetaData makes the
 * base or rap call and then the addition call, and ReportError turns a failure into a request back
 * to the rendering thread. Deliver hands over the result under the state's lock, and Announce then
 * wakes the scheduler and sends the answers without it. The fragment stays shared with the
 * rendering thread, so calls work on copies, and replies are merged back under the lock.
 * Interruption is polled between steps, so each step must be followed by a new check.
 */
#include "models/rendering/wr_rendering_task.h"

#include "models/provider/model_provider.h"
#include "models/rendering/plugins/wr_delivery_task_plugin.h"
#include "models/rendering/plugins/wr_request_addition_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_base_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_rap_meta_data_plugin.h"
#include "models/rendering/plugins/wr_request_wave_data_plugin.h"
#include "models/rendering/work_rendering_request_event.h"
#include "models/rendering/work_rendering_response_event.h"
#include "util/singleton.h"

namespace quorvel {

namespace {
constexpr int kFailureRequest = 4;
}

// The scheduler constructs tasks under the state's lock, so the release count recorded here
// belongs to the moment the fragment was taken.
WRRenderingTask::WRRenderingTask(RenderingState& state, int task_type, FragmentPtr fragment)
    : state_(state), task_type_(task_type), releases_at_start_(state.releases.load()), fragment_(std::move(fragment)) {}

// With a count of 3 at the start, a release that makes it 4 marks this task for good, even when
// newer work is already running.
bool WRRenderingTask::IsReleased() const {
    return state_.release.load() || state_.releases.load() != releases_at_start_;
}

bool WRRenderingTask::IsInterrupted() const {
    return state_.shutdown.load() || IsReleased();
}

WRRenderingTask::CallRoute WRRenderingTask::CopyRoute(const char* entry) const {
    // The shared pointer is copied under the lock and keeps the endpoint alive while it is used
    // below, even if the table entry is replaced meanwhile. An unknown entry gives an empty route.
    std::shared_ptr<SynthesisEndpoint> endpoint;
    {
        std::lock_guard<std::mutex> guard(state_.lock);
        const auto it = state_.stubs.find(QByteArray(entry));
        if (it != state_.stubs.end()) {
            endpoint = it->second;
        }
    }
    if (endpoint == nullptr) {
        return {};
    }
    return {endpoint->Stub(), endpoint->NextCallReadiness()};
}

// The order must match the members of ReplySlots: rap, base, addition, wave.
WRRenderingTask::ReplySlots WRRenderingTask::ReplySlots::Of(const FragmentFeature& fragment) {
    return {fragment.rap_reply, fragment.base_reply, fragment.addition_reply, fragment.wave_reply};
}

// A private copy lets a call fill in replies without holding the lock for as long as the service
// takes.
FragmentPtr WRRenderingTask::CopyFragment() const {
    std::lock_guard<std::mutex> guard(state_.lock);
    return std::make_shared<FragmentFeature>(*fragment_);
}

// Writes back only the slots that differ from those before the call. After a base call that is
// base_reply alone, so a change made to another slot of the shared fragment meanwhile is not
// overwritten by the old copy.
void WRRenderingTask::StoreFetchedReplies(const ReplySlots& before, const FragmentFeature& after) {
    std::lock_guard<std::mutex> guard(state_.lock);
    if (after.rap_reply != before.rap) {
        fragment_->rap_reply = after.rap_reply;
    }
    if (after.base_reply != before.base) {
        fragment_->base_reply = after.base_reply;
    }
    if (after.addition_reply != before.addition) {
        fragment_->addition_reply = after.addition_reply;
    }
    if (after.wave_reply != before.wave) {
        fragment_->wave_reply = after.wave_reply;
    }
}

QString WRRenderingTask::CopyRequestId() const {
    std::lock_guard<std::mutex> guard(state_.lock);
    return state_.request_id;
}

// The addition call comes second and is skipped when the first one failed. False covers both an
// interruption, which is not reported, and a failure, which has gone through ReportError.
bool WRRenderingTask::RequestMetaData(RunValues& values) {
    const char* base_entry = WRRequestBaseMetaDataPlugin::kName;
    if (fragment_->is_rap) {
        auto* step = FindPlugin<WRRequestRapMetaDataPlugin>(state_.plugins, WRRequestRapMetaDataPlugin::kName);
        if (IsInterrupted() || step == nullptr) {
            return false;
        }
        RunCallStep([&](const FragmentPtr& working) {
            // The stub table has no rap entry, so the rap call uses the base route. It is looked
            // up when the step runs, so it follows the addresses set by then.
            const CallRoute route = CopyRoute(base_entry);
            step->RequestRapMetaData(CopyRequestId(), route.stub, working, values.error_code, values.grpc_code,
                                     values.error_text, route.readiness);
        });
    } else {
        auto* step = FindPlugin<WRRequestBaseMetaDataPlugin>(state_.plugins, base_entry);
        if (IsInterrupted() || step == nullptr) {
            return false;
        }
        RunCallStep([&](const FragmentPtr& working) {
            const CallRoute route = CopyRoute(base_entry);
            step->RequestBaseMetaData(CopyRequestId(), route.stub, working, values.error_code, values.grpc_code,
                                      values.error_text, route.readiness);
        });
    }
    // Checked before the next call, which writes to the same error fields.
    if (!ReportError(values)) {
        return false;
    }
    auto* addition =
        FindPlugin<WRRequestAdditionMetaDataPlugin>(state_.plugins, WRRequestAdditionMetaDataPlugin::kName);
    if (IsInterrupted() || addition == nullptr) {
        return false;
    }
    RunCallStep([&](const FragmentPtr& working) {
        const CallRoute route = CopyRoute(WRRequestAdditionMetaDataPlugin::kName);
        addition->RequestAdditionMetaData(CopyRequestId(), route.stub, working, values.error_code, values.grpc_code,
                                          values.error_text, route.readiness);
    });
    return ReportError(values);
}

// A build failure clears the replies of the earlier steps, so a later attempt does not start from
// them: an addition failure drops rap and base, a wave failure drops addition as well. Any other
// error code leaves the replies alone.
void WRRenderingTask::DropRepliesThatFailedABuild(int error_code) {
    const bool addition_build = error_code == WRRequestAdditionMetaDataPlugin::kBuildFailure;
    const bool wave_build = error_code == WRRequestWaveDataPlugin::kBuildFailure;
    if (!addition_build && !wave_build) {
        return;
    }
    std::lock_guard<std::mutex> guard(state_.lock);
    fragment_->rap_reply = nullptr;
    fragment_->base_reply = nullptr;
    fragment_->SetBaseReady(false);
    if (wave_build) {
        fragment_->addition_reply = nullptr;
        fragment_->SetAdditionReady(false);
    }
}

// True only when there was no error; a false return tells the caller to stop, whether or not a
// message went out.
bool WRRenderingTask::ReportError(const RunValues& values) {
    if (values.error_code == 0) {
        return true;
    }
    // Done before the fragment is copied into the event, so the copy no longer carries the dropped
    // replies. It also happens when the failure is not reported.
    DropRepliesThatFailedABuild(values.error_code);
    // After a release or at the provider's end the failure is the call we
    // cancelled, and so is a call that cancelled itself because work had
    // stopped. Any other failure is reported, also once work has stopped: the
    // failures of calls already under way still count towards the user's message.
    // A release is told by its count, not by `shutdown`: the next request lowers
    // that flag at once, and a failure reported then would stop the new work.
    constexpr int kCancelledStatus = 1;
    // With shutdown raised and no release, status 1 stays silent while status 14 is still
    // reported.
    if (IsReleased() || (state_.shutdown.load() && values.grpc_code == kCancelledStatus)) {
        return false;
    }
    WorkRenderingRequestEvent event;
    // Type 4 is the interrupt request, so a failure reaches the same handler as an interruption.
    event.type = kFailureRequest;
    {
        // Handlers on the rendering thread may touch the same object meanwhile.
        std::lock_guard<std::mutex> guard(state_.lock);
        // Stored by value, so the receiver does not depend on the shared fragment, which may
        // change after the lock is released.
        event.params.insert(QStringLiteral("target_fragment"), QVariant::fromValue(FragmentFeature(*fragment_)));
    }
    event.params.insert(QStringLiteral("wr_error_code"), values.error_code);
    // The key is left out when the failure has no gRPC status.
    if (values.grpc_code != 0) {
        event.params.insert(QStringLiteral("wr_grpc_code"), values.grpc_code);
    }
    event.params.insert(QStringLiteral("sys_error_info"), values.error_text);
    emit Singleton<ModelProvider>::Instance()->SnReqRenderingByWorkRendering(event);
    return false;
}

WorkRenderingResponseEvent WRRenderingTask::FragmentResponse(int type) const {
    WorkRenderingResponseEvent response;
    response.type = type;
    response.pattern = fragment_->PatternId();
    response.fragment_id = static_cast<std::int64_t>(fragment_->HashId());
    return response;
}

bool WRRenderingTask::Deliver(WRDeliveryTaskPlugin& delivery, int& error_code, bool& all_done) {
    std::lock_guard<std::mutex> guard(state_.lock);
    auto& running = state_.running[task_type_];
    const bool delivered =
        delivery.DeliveryTask(task_type_, state_.fragments, running, state_.cache, *fragment_, error_code);
    // Read under the same lock as the delivery and from the same running set, so no fragment can
    // be queued or taken in between. It does not depend on whether this fragment was delivered.
    all_done = state_.waiting[task_type_].isEmpty() && running.empty();
    return delivered;
}

void WRRenderingTask::Announce(bool delivered, int fragment_response, bool all_done, int all_done_response) {
    // The scheduler may be asleep at its cap of six. Deliver changed the running set under the
    // lock, so a signal sent after it cannot be missed.
    state_.wake.notify_all();
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    // A fragment replaced by a newer split while it ran is not announced.
    if (delivered) {
        emit bus->SnRepRenderingByWorkRendering(FragmentResponse(fragment_response));
    }
    if (all_done) {
        WorkRenderingResponseEvent done = FragmentResponse(all_done_response);
        // The closing answer concerns the whole task type, so it keeps the pattern but names no
        // fragment. It follows the fragment's own answer: for the last fragment with id 7, first 7
        // and then 0.
        done.fragment_id = 0;
        emit bus->SnRepRenderingByWorkRendering(done);
    }
}

}  // namespace quorvel
