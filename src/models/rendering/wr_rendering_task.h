#pragma once

#include <QRunnable>
#include <QString>

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

class WRDeliveryTaskPlugin;
struct WorkRenderingResponseEvent;

// What the two task types share: one fragment carried through the synthesis
// service on a pool thread, the stop checks between steps, and the failure report.
class WRRenderingTask : public QRunnable {
public:
    // Error code (0 none), gRPC status (0 none) and error text of one run.
    struct RunValues {
        int error_code = 0;
        int grpc_code = 0;
        QString error_text;
    };

    // The scheduler makes it under the state's lock, as it moves the fragment into
    // its running set.
    WRRenderingTask(RenderingState& state, int task_type, FragmentPtr fragment);

    // All work stopped, the task's work released, or the provider is ending.
    bool IsInterrupted() const;
    // True when `values` hold no error; otherwise sends the type-4 failure request
    // (with a copy of the fragment), unless the task is interrupted, and returns false.
    bool ReportError(const RunValues& values);

protected:
    // The rap or base call, then the addition call; false when the task must end.
    bool RequestMetaData(RunValues& values);
    struct ReplySlots {
        std::shared_ptr<const void> rap, base, addition, wave;
        static ReplySlots Of(const FragmentFeature& fragment);
    };
    // Runs one call step on the task's private copy of the fragment, taken at the
    // first step, then stores the reply it fetched into the shared fragment.
    // Handlers change the shared fragment's replies and flags under the provider
    // lock while the calls run (a merge drops the replies of an edited fragment,
    // the cache step fills them), so the steps neither read nor write it unlocked,
    // and a later step still builds on the replies the earlier ones fetched.
    template <typename Step>
    void RunCallStep(Step&& step) {
        if (working_ == nullptr) {
            working_ = CopyFragment();
        }
        const ReplySlots before = ReplySlots::Of(*working_);
        step(working_);
        StoreFetchedReplies(before, *working_);
    }
    FragmentPtr CopyFragment() const;
    // A reply the next request could not be built on (too few phones for the
    // syllables) would fail that build on every later play: the fragment lets
    // it go, so that the next request asks the service for it again.
    void DropRepliesThatFailedABuild(int error_code);
    void StoreFetchedReplies(const ReplySlots& before, const FragmentFeature& after);
    // The stub of a stub-table entry, and how its next call meets a channel that
    // is not connected (see SynthesisEndpoint).
    struct CallRoute {
        StubPtr stub;
        CallReadiness readiness = CallReadiness::kFailFast;
    };
    CallRoute CopyRoute(const char* entry) const;
    QString CopyRequestId() const;
    // Delivers the fragment under the provider lock; `all_done` tells whether
    // nothing of this type waits or runs any more. Returns whether it delivered.
    bool Deliver(WRDeliveryTaskPlugin& delivery, int& error_code, bool& all_done);
    // Wakes the scheduler, sends the per-fragment answer `fragment_response`, then
    // `all_done_response` when nothing of this type is left.
    void Announce(bool delivered, int fragment_response, bool all_done, int all_done_response);
    WorkRenderingResponseEvent FragmentResponse(int type) const;
    // A release came after the task was made, or the provider is ending.
    bool IsReleased() const;

    RenderingState& state_;
    const int task_type_;
    const std::uint64_t releases_at_start_;
    FragmentPtr fragment_;
    FragmentPtr working_;
};

}  // namespace quorvel
