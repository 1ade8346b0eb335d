#include "models/rendering/plugins/wr_request_addition_meta_data_plugin.h"

#include <glog/logging.h>

#include "ai/engine/synth_util.h"
#include "models/rendering/plugins/grpc_call_context.h"
#include "models/rendering/plugins/synthesis_call.h"

namespace quorvel {

void WRRequestAdditionMetaDataPlugin::RequestAdditionMetaData(const QString& request_id, StubPtr stub,
                                                              const FragmentPtr& fragment, int& error_code,
                                                              int& grpc_code, QString& error_text) {
    if (fragment->addition_reply != nullptr) {
        return;
    }
    QV::Singing::SingingAdditionMetadataRequest request;
    auto reply = std::make_shared<QV::Singing::MetadataReply>();
    auto context = BuildGrpcClientContext(request_id, kName, *fragment);
    if (CreateAdditionMetadataRequest(request, fragment) != kSynthOk) {
        error_code = kBuildFailure;
        LOG(INFO) << "CreateAdditionMetadataRequest failed";
        return;
    }
    static const SynthesisCallLog kLog{"FetchAdditionMetadata", kName, false};
    SynthesisCall call(kLog, request_id, stub);
    const grpc::Status status =
        call.Run(&QV::Singing::FastspeechSinging::Stub::FetchAdditionMetadata, *context, request, *reply,
                 kCallFailure, {error_code, grpc_code, error_text});
    if (!status.ok()) {
        LOG(INFO) << request.DebugString();
        return;
    }
    fragment->addition_reply = std::move(reply);
}

}  // namespace quorvel
