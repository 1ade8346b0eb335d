/*
 * Fetches the base metadata of a fragment through RunSynthesisStep, which receives the request
 * builder, the stub method and the reply field as one constant step.
 */
#include "models/rendering/plugins/wr_request_base_meta_data_plugin.h"

#include "models/rendering/plugins/synthesis_call.h"

namespace quorvel {

void WRRequestBaseMetaDataPlugin::RequestBaseMetaData(const QString& request_id, StubPtr stub,
                                                      const FragmentPtr& fragment, int& error_code, int& grpc_code,
                                                      QString& error_text, CallReadiness readiness) {
    // The member pointer to base_reply ties this step to sung fragments; rap fragments keep their
    // reply in rap_reply, and DeliveryTask caches one or the other.
    static const SynthesisStep<QV::Singing::SingingBaseMetadataRequest, QV::Singing::MetadataReply> kStep{
        kName,
        {"FetchBaseMetadataInput", kName, true},
        &CreateBaseMetadataRequest,
        &QV::Singing::FastspeechSinging::Stub::FetchBaseMetadataInput,
        &FragmentFeature::base_reply,
        kBuildFailure,
        kCallFailure,
        nullptr,
        false};
    RunSynthesisStep(kStep, calls_, request_id, stub, readiness, fragment, {error_code, grpc_code, error_text});
}

}  // namespace quorvel
