#pragma once

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// The wave call: the sung audio of a fragment from its merged parameters.
class WRRequestWaveDataPlugin : public WRSynthesisCallPlugin {
public:
    static constexpr const char* kName = "wr_request_wave_data_plugin";
    static constexpr int kBuildFailure = 25;
    static constexpr int kCallFailure = 26;
    explicit WRRequestWaveDataPlugin(InFlightCalls* calls = nullptr) : WRSynthesisCallPlugin(kName, calls) {}

    // Does nothing when the fragment already holds the reply. The out-values are
    // written only on failure. `readiness`: see SynthesisEndpoint.
    void RequestWaveData(const QString& request_id, StubPtr stub, const FragmentPtr& fragment, int& error_code,
             int& grpc_code, QString& error_text,
             CallReadiness readiness = CallReadiness::kFailFast);
};

}  // namespace quorvel
