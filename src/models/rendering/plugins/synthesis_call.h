#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <grpcpp/client_context.h>
#include <grpcpp/support/status.h>

#include "models/rendering/plugins/rendering_state.h"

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

}  // namespace quorvel
