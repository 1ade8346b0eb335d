#pragma once

#include <QRunnable>
#include <QString>

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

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

    WRRenderingTask(RenderingState& state, int task_type, FragmentPtr fragment);

    // All work stopped, or the provider is ending.
    bool IsInterrupted() const;
    // True when `values` hold no error; otherwise sends the type-4 failure request
    // (with a copy of the fragment) and returns false.
    bool ReportError(const RunValues& values);

protected:
    // The rap or base call, then the addition call; false when the task must end.
    bool RequestMetaData(RunValues& values);
    StubPtr CopyStub(const char* entry) const;
    QString CopyRequestId() const;
    // Wakes the scheduler, sends the per-fragment answer `fragment_response`, then
    // `all_done_response` when nothing of this type is left.
    void Announce(bool delivered, int fragment_response, bool all_done, int all_done_response);
    WorkRenderingResponseEvent FragmentResponse(int type) const;

    RenderingState& state_;
    const int task_type_;
    FragmentPtr fragment_;
};

}  // namespace quorvel
