/*
 * Runs the addition metadata call by handing a fixed step description and the per-request
 * arguments to RunSynthesisStep. The description names the request builder, the stub method, the
 * fragment field for the reply and the two failure codes.
 */
#include "models/rendering/plugins/wr_request_addition_meta_data_plugin.h"

#include "models/rendering/plugins/synthesis_call.h"

namespace quorvel {

void WRRequestAdditionMetaDataPlugin::RequestAdditionMetaData(const QString& request_id, StubPtr stub,
                                                              const FragmentPtr& fragment, int& error_code,
                                                              int& grpc_code, QString& error_text,
                                                              CallReadiness readiness) {
    // Built on the first call and shared by later ones, so it must hold nothing that belongs to
    // one request.
    static const SynthesisStep<QV::Singing::SingingAdditionMetadataRequest, QV::Singing::MetadataReply> kStep{
        kName,
        {"FetchAdditionMetadata", kName, false},
        &CreateAdditionMetadataRequest,
        &QV::Singing::FastspeechSinging::Stub::FetchAdditionMetadata,
        &FragmentFeature::addition_reply,
        kBuildFailure,
        kCallFailure,
        "CreateAdditionMetadataRequest failed",
        true};
    RunSynthesisStep(kStep, calls_, request_id, stub, readiness, fragment, {error_code, grpc_code, error_text});
}

}  // namespace quorvel
