/*
 * Owns one child process and the temporary folder its call record goes into. Starting replaces
 * both and learns the child's port from the child itself; stopping drops only the process, so the
 * record can still be read until the next start or destruction. The address and channel are built
 * from the port, so they are useful only after a successful start.
 */
#include "synthesis_standin.h"

#include <QProcess>
#include <QTemporaryDir>

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>

#include <cstdio>

#include "standin_process.h"

namespace quorvel::standin {

namespace {
constexpr char kIdleTimeoutSeconds[] = "300";
}  // namespace

SynthesisStandin::SynthesisStandin() = default;

SynthesisStandin::~SynthesisStandin() { Stop(); }

QString SynthesisStandin::ProgramPath() { return QStringLiteral(QUORVEL_SYNTHESIS_STANDIN_PATH); }

bool SynthesisStandin::Start(const QStringList& extra_arguments) { return StartOnPort(0, extra_arguments); }

bool SynthesisStandin::StartOnPort(int port, const QStringList& extra_arguments) {
    // The old child must be gone before its folder is replaced, because replacing the folder
    // deletes the earlier record.
    Stop();
    folder_ = std::make_unique<QTemporaryDir>();
    if (!folder_->isValid()) {
        std::fprintf(stderr, "SynthesisStandin: no temporary folder\n");
        return false;
    }
    process_ = std::make_unique<QProcess>();
    QStringList arguments = {"--port",         QString::number(port), "--record", RecordPath(),
                             "--idle-timeout", kIdleTimeoutSeconds};
    // The extra arguments come last: QCommandLineParser takes the last value of a repeated option,
    // so a test can override the idle time-out set above.
    port_ = StartAndReadPort(*process_, ProgramPath(), arguments + extra_arguments, "SynthesisStandin");
    // Zero stands for a failed start, never for a real port.
    if (port_ == 0) {
        process_.reset();
        return false;
    }
    return true;
}

void SynthesisStandin::Stop() {
    if (process_) {
        StopProcess(*process_);
        process_.reset();
    }
    port_ = 0;
}

bool SynthesisStandin::WaitForExit(int timeout_ms) {
    // waitForFinished returns false for a process that has already ended, so the state is checked
    // first.
    return !process_ || process_->state() == QProcess::NotRunning || process_->waitForFinished(timeout_ms);
}

std::string SynthesisStandin::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::shared_ptr<grpc::Channel> SynthesisStandin::NewChannel() const {
    return grpc::CreateChannel(Address(), grpc::InsecureChannelCredentials());
}

QString SynthesisStandin::RecordPath() const {
    return folder_ ? folder_->filePath(QStringLiteral("calls.jsonl")) : QString();
}

QList<QJsonObject> SynthesisStandin::Calls() const { return ReadJsonLines(RecordPath()); }

QList<QJsonObject> SynthesisStandin::CallsTo(const QString& method) const {
    // Calls are recorded under the full gRPC path, so the bare name is extended before comparing.
    const QString path = QStringLiteral("/QV.Singing.FastspeechSinging/") + method;
    QList<QJsonObject> matching;
    for (const QJsonObject& call : Calls()) {
        if (call.value(QStringLiteral("method")).toString() == path) {
            matching.append(call);
        }
    }
    return matching;
}

}  // namespace quorvel::standin
