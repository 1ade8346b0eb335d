/*
 * Describes the wave call as one constant step and leaves the work of the call to
 * RunSynthesisStep.
 */
#include "models/rendering/plugins/wr_request_wave_data_plugin.h"

#include "models/rendering/plugins/synthesis_call.h"

namespace quorvel {

void WRRequestWaveDataPlugin::RequestWaveData(const QString& request_id, StubPtr stub, const FragmentPtr& fragment,
                                              int& error_code, int& grpc_code, QString& error_text,
                                              CallReadiness readiness) {
    // The reply belongs in wave_reply, whose bytes DeliveryTask hands to the engine before putting
    // an empty reply in their place.
    static const SynthesisStep<QV::Singing::SingingRequest, QV::Singing::WaveReply> kStep{
        kName,
        {"FetchWave", kName, false},
        &CreateSingingRequest,
        &QV::Singing::FastspeechSinging::Stub::FetchWave,
        &FragmentFeature::wave_reply,
        kBuildFailure,
        kCallFailure,
        nullptr,
        false};
    RunSynthesisStep(kStep, calls_, request_id, stub, readiness, fragment, {error_code, grpc_code, error_text});
}

}  // namespace quorvel
