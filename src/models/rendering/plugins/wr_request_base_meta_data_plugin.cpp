#include "models/rendering/plugins/wr_request_base_meta_data_plugin.h"

#include "ai/engine/synth_util.h"
#include "models/rendering/plugins/grpc_call_context.h"
#include "models/rendering/plugins/synthesis_call.h"

namespace quorvel {

void WRRequestBaseMetaDataPlugin::RequestBaseMetaData(const QString& request_id, StubPtr stub,
                                                      const FragmentPtr& fragment, int& error_code, int& grpc_code,
                                                      QString& error_text) {
    if (fragment->base_reply != nullptr) {
        return;
    }
    QV::Singing::SingingBaseMetadataRequest request;
    auto reply = std::make_shared<QV::Singing::MetadataReply>();
    auto context = BuildGrpcClientContext(request_id, kName, *fragment);
    if (CreateBaseMetadataRequest(request, fragment) != kSynthOk) {
        error_code = kBuildFailure;
        return;
    }
    static const SynthesisCallLog kLog{"FetchBaseMetadataInput", kName, true};
    SynthesisCall call(kLog, request_id, stub);
    const grpc::Status status =
        call.Run(&QV::Singing::FastspeechSinging::Stub::FetchBaseMetadataInput, *context, request, *reply,
                 kCallFailure, {error_code, grpc_code, error_text});
    if (status.ok()) {
        fragment->base_reply = std::move(reply);
    }
}

}  // namespace quorvel
