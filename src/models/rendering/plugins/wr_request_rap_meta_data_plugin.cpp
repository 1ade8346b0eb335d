#include "models/rendering/plugins/wr_request_rap_meta_data_plugin.h"

#include <glog/logging.h>

#include "ai/engine/synth_util.h"
#include "models/rendering/plugins/grpc_call_context.h"
#include "models/rendering/plugins/synthesis_call.h"

namespace quorvel {

namespace {
constexpr char kOperation[] = "quorvel::WRRequestRapMetaDataPlugin::RequestRapMetaData";
}

void WRRequestRapMetaDataPlugin::RequestRapMetaData(const QString& request_id, StubPtr stub,
                                                    const FragmentPtr& fragment, int& error_code, int& grpc_code,
                                                    QString& error_text) {
    if (fragment->rap_reply != nullptr) {
        return;
    }
    LOG(INFO) << kOperation;
    QV::Singing::RapMetadataRequest request;
    auto reply = std::make_shared<QV::Singing::RapMetadataReply>();
    auto context = BuildGrpcClientContext(request_id, kName, *fragment);
    if (CreateRapBaseMetadataRequest(request, fragment) != kSynthOk) {
        error_code = kBuildFailure;
        LOG(INFO) << "CreateRapBaseMetadataRequest failed";
        return;
    }
    // No address is recorded under this step's own name: the rap call travels
    // over the base entry's stub, and its lines show an empty url.
    static const SynthesisCallLog kLog{"FetchRapMetadata", kName, false};
    SynthesisCall call(kLog, request_id, stub);
    const grpc::Status status = call.Run(&QV::Singing::FastspeechSinging::Stub::FetchRapMetadata, *context, request,
                                         *reply, kCallFailure, {error_code, grpc_code, error_text});
    if (!status.ok()) {
        LOG(INFO) << request.DebugString();
        return;
    }
    LOG(INFO) << kOperation << " Success!!!";
    fragment->rap_reply = std::move(reply);
}

}  // namespace quorvel
