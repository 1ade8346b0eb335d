#include "models/rendering/plugins/wr_request_wave_data_plugin.h"

#include "ai/engine/synth_util.h"
#include "models/rendering/plugins/grpc_call_context.h"
#include "models/rendering/plugins/synthesis_call.h"

namespace quorvel {

void WRRequestWaveDataPlugin::RequestWaveData(const QString& request_id, StubPtr stub, const FragmentPtr& fragment,
                                              int& error_code, int& grpc_code, QString& error_text) {
    if (fragment->wave_reply != nullptr) {
        return;
    }
    QV::Singing::SingingRequest request;
    auto reply = std::make_shared<QV::Singing::WaveReply>();
    auto context = BuildGrpcClientContext(request_id, kName, *fragment);
    if (CreateSingingRequest(request, fragment) != kSynthOk) {
        error_code = kBuildFailure;
        return;
    }
    static const SynthesisCallLog kLog{"FetchWave", kName, false};
    SynthesisCall call(kLog, request_id, stub);
    const grpc::Status status = call.Run(&QV::Singing::FastspeechSinging::Stub::FetchWave, *context, request, *reply,
                                         kCallFailure, {error_code, grpc_code, error_text});
    if (status.ok()) {
        fragment->wave_reply = std::move(reply);
    }
}

}  // namespace quorvel
