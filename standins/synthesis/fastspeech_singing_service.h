#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include <QJsonObject>

#include "fastspeech_singing_v3.grpc.pb.h"
#include "singing_voice.h"

namespace quorvel::standin {

class CallRecorder;
class FaultPlan;

// The synthesis service as this stand-in answers it: predictions and waves made
// from the request alone, spoiled where the fault plan says, every call recorded.
class FastspeechSingingService final : public QV::Singing::FastspeechSinging::Service {
public:
    FastspeechSingingService(FaultPlan* faults, CallRecorder* recorder, std::unique_ptr<SingingVoice> voice,
                             bool reveal_authorization);

    grpc::Status FetchRapMetadata(grpc::ServerContext* context, const QV::Singing::RapMetadataRequest* request,
                                  QV::Singing::RapMetadataReply* reply) override;
    grpc::Status FetchBaseMetadataInput(grpc::ServerContext* context,
                                        const QV::Singing::SingingBaseMetadataRequest* request,
                                        QV::Singing::MetadataReply* reply) override;
    grpc::Status FetchAdditionMetadata(grpc::ServerContext* context,
                                       const QV::Singing::SingingAdditionMetadataRequest* request,
                                       QV::Singing::MetadataReply* reply) override;
    grpc::Status FetchWave(grpc::ServerContext* context, const QV::Singing::SingingRequest* request,
                           QV::Singing::WaveReply* reply) override;

    // Hanging and delayed calls give up, so that the server can shut down.
    void BeginShutdown() { stopping_ = true; }
    // True when no call has run for `time`.
    bool IdleFor(std::chrono::milliseconds time) const;

    // The metadata of a call as recorded: the bearer token is masked unless asked.
    static QJsonObject RecordedMetadata(const grpc::ServerContext& context, bool reveal_authorization);

private:
    template <typename Request, typename Reply, typename Answer>
    grpc::Status Serve(const char* method, grpc::ServerContext* context, const Request& request, Reply* reply,
                       Answer answer);
    // False when the call was cancelled (or the server stops) before `time` passed.
    bool Wait(grpc::ServerContext* context, std::chrono::milliseconds time) const;
    static int64_t NowMs();

    FaultPlan* faults_;
    CallRecorder* recorder_;
    std::unique_ptr<SingingVoice> voice_;
    bool reveal_authorization_;
    std::atomic<int> in_flight_{0};
    std::atomic<int> peak_in_flight_{0};
    std::atomic<int64_t> calls_{0};
    std::atomic<int64_t> last_activity_ms_;
    std::atomic<bool> stopping_{false};
};

}  // namespace quorvel::standin
