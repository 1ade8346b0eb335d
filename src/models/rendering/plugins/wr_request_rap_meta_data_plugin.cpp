#include "models/rendering/plugins/wr_request_rap_meta_data_plugin.h"

#include <glog/logging.h>

#include "models/rendering/plugins/synthesis_call.h"

namespace quorvel {

namespace {
constexpr char kOperation[] = "quorvel::WRRequestRapMetaDataPlugin::RequestRapMetaData";
}

void WRRequestRapMetaDataPlugin::RequestRapMetaData(const QString& request_id, StubPtr stub,
                                                    const FragmentPtr& fragment, int& error_code, int& grpc_code,
                                                    QString& error_text, CallReadiness readiness) {
    // No address is recorded under this step's own name: the rap call travels
    // over the base entry's stub, and its lines show an empty url.
    static const SynthesisStep<QV::Singing::RapMetadataRequest, QV::Singing::RapMetadataReply> kStep{
        kName,
        {"FetchRapMetadata", kName, false},
        &CreateRapBaseMetadataRequest,
        &QV::Singing::FastspeechSinging::Stub::FetchRapMetadata,
        &FragmentFeature::rap_reply,
        kBuildFailure,
        kCallFailure,
        "CreateRapBaseMetadataRequest failed",
        true};
    // A fragment that already holds its reply leaves no entry line either.
    if (fragment->rap_reply != nullptr) {
        return;
    }
    LOG(INFO) << kOperation;
    if (RunSynthesisStep(kStep, calls_, request_id, stub, readiness, fragment, {error_code, grpc_code, error_text})) {
        LOG(INFO) << kOperation << " Success!!!";
    }
}

}  // namespace quorvel
