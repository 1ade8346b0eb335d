/*
 * Writes the run log lines around one blocking synthesis call and turns a failed gRPC status into
 * the caller's error values. The header's Run calls Start, then the stub method, then Finish.
 * Start fills in the address, the stub text and the clock that Finish reads, so Finish relies on
 * Start having run first. The two free functions at the end write to glog instead of the
 * LogCenter.
 */
#include "models/rendering/plugins/synthesis_call.h"

#include <glog/logging.h>
#include <google/protobuf/message.h>

#include "models/log/log_center.h"
#include "models/rendering/rendering_url_table.h"
#include "util/singleton.h"

namespace quorvel {

QString StubText(const void* stub) {
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(stub), 16);
}

// The log description is kept by reference and must outlive this object; the request id and the
// shared stub are held by value, so the stub stays alive throughout the call.
SynthesisCall::SynthesisCall(const SynthesisCallLog& log, const QString& request_id, const StubPtr& stub)
    : log_(log), request_id_(request_id), stub_(stub) {}

void SynthesisCall::Start() {
    // Looked up once per call, so the START line and the closing line show the same address.
    address_ = RenderingUrlTable::Instance().Address(log_.address_entry);
    stub_text_ = StubText(stub_.get());
    clock_.start();
    Singleton<LogCenter>::Instance()->AppendLog(QStringLiteral("[NET] gRPC ") + QLatin1String(log_.method) +
                                                QStringLiteral(" → START (req=") + request_id_ +
                                                QStringLiteral(" url=") + address_ + QStringLiteral(" stub=") +
                                                stub_text_ + QLatin1Char(')'));
}

// The error struct is passed by value, but its members are references, so the assignments below
// reach the caller's variables.
void SynthesisCall::Finish(const grpc::Status& status, int failure_code, SynthesisCallError error) {
    const QString elapsed = QString::number(clock_.elapsed());
    QString line = QStringLiteral("[NET] gRPC ") + QLatin1String(log_.method);
    if (status.ok()) {
        line += QStringLiteral(" → SUCCESS (url=") + address_ + QStringLiteral(" stub=") + stub_text_ +
                QStringLiteral(" elapsed=") + elapsed + QStringLiteral("ms)");
    } else {
        error.error_code = failure_code;
        error.grpc_code = static_cast<int>(status.error_code());
        error.error_text = QString::fromStdString(status.error_message());
        line += QStringLiteral(" → FAILED: code=") + QString::number(error.grpc_code) + QStringLiteral(" msg=") +
                error.error_text + QStringLiteral(" url=") + address_ + QStringLiteral(" stub=") + stub_text_ +
                QStringLiteral(" elapsed=") + elapsed + QStringLiteral("ms");
        if (log_.redact_failure) {
            line += QStringLiteral(" | auth=<redacted>");
        }
    }
    Singleton<LogCenter>::Instance()->AppendLog(line);
}

// Defined here so that the step template in the header needs neither glog nor the full Message
// type.
void LogStepBuildFailure(const char* line) {
    LOG(INFO) << line;
}

void LogFailedRequest(const google::protobuf::Message& request) {
    LOG(INFO) << request.DebugString();
}

}  // namespace quorvel
