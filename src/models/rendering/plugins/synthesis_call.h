#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include "ai/engine/synth_util.h"
#include "models/rendering/plugins/grpc_call_context.h"
#include "models/rendering/plugins/rendering_state.h"

namespace google::protobuf {
class Message;
}

namespace quorvel {

// What sets one kind of synthesis call apart in the run log.
struct SynthesisCallLog {
    const char* method;       // "FetchWave", the name in the "[NET] gRPC …" lines
    QByteArray address_entry;  // the RenderingUrlTable entry shown as url=
    bool redact_failure;       // the FAILED line ends in " | auth=<redacted>"
};

// Outcome of one call, written into the caller's out-values only on failure.
struct SynthesisCallError {
    int& error_code;
    int& grpc_code;
    QString& error_text;
};

// "0x…" address of the stub: tells apart the log lines of calls over different stubs.
QString StubText(const void* stub);

// Runs one blocking call with its START and FAILED or SUCCESS lines in the run log.
// On failure fills `error` with `failure_code`, the status code and its message.
class SynthesisCall {
public:
    SynthesisCall(const SynthesisCallLog& log, const QString& request_id, const StubPtr& stub);

    template <typename Request, typename Reply, typename Method>
    grpc::Status Run(Method method, grpc::ClientContext& context, const Request& request, Reply& reply,
                     int failure_code, SynthesisCallError error) {
        Start();
        const grpc::Status status = ((*stub_).*method)(&context, request, &reply);
        Finish(status, failure_code, error);
        return status;
    }

private:
    void Start();
    void Finish(const grpc::Status& status, int failure_code, SynthesisCallError error);

    const SynthesisCallLog& log_;
    QString request_id_;
    StubPtr stub_;
    QString address_;
    QString stub_text_;
    QElapsedTimer clock_;
};

// One call step of a fragment: its request, builder, service method and reply
// slot, its failure codes and what it adds to the diagnostic log on failure.
template <typename Request, typename Reply>
struct SynthesisStep {
    using Stub = QV::Singing::FastspeechSinging::Stub;

    const char* name;  // the step's entry: call context and address table
    SynthesisCallLog log;
    int (*build)(Request&, const FragmentPtr&);
    grpc::Status (Stub::*method)(grpc::ClientContext*, const Request&, Reply*);
    std::shared_ptr<Reply> FragmentFeature::*slot;
    int build_failure;
    int call_failure;
    const char* build_failure_line;  // null: a build failure writes nothing
    bool dump_failed_request;        // the request in text form after a failed call
};

void LogStepBuildFailure(const char* line);
void LogFailedRequest(const google::protobuf::Message& request);

// The body every call step shares: nothing when the fragment already holds the
// step's reply; otherwise context, request, call and, on success, the reply into
// its slot. The out-values are written only on failure. True when it stored a reply.
// While the call runs it is registered with `calls` (if any), which may cancel it.
template <typename Request, typename Reply>
bool RunSynthesisStep(const SynthesisStep<Request, Reply>& step, InFlightCalls* calls, const QString& request_id,
                      const StubPtr& stub, CallReadiness readiness, const FragmentPtr& fragment,
                      SynthesisCallError error) {
    if ((*fragment).*step.slot != nullptr) {
        return false;
    }
    Request request;
    auto reply = std::make_shared<Reply>();
    auto context = BuildGrpcClientContext(request_id, step.name, *fragment);
    context->set_wait_for_ready(readiness == CallReadiness::kWaitForReady);
    if (step.build(request, fragment) != kSynthOk) {
        error.error_code = step.build_failure;
        if (step.build_failure_line != nullptr) {
            LogStepBuildFailure(step.build_failure_line);
        }
        return false;
    }
    SynthesisCall call(step.log, request_id, stub);
    const InFlightCalls::Scope in_flight(calls, *context);
    if (!call.Run(step.method, *context, request, *reply, step.call_failure, error).ok()) {
        if (step.dump_failed_request) {
            LogFailedRequest(request);
        }
        return false;
    }
    (*fragment).*step.slot = std::move(reply);
    return true;
}

}  // namespace quorvel
