#pragma once

#include "models/rendering/plugins/rendering_state.h"

namespace quorvel {

// The addition metadata call: predicted energy and breath over the base reply.
class WRRequestAdditionMetaDataPlugin : public WRSynthesisCallPlugin {
public:
    static constexpr const char* kName = "wr_request_addition_meta_data_plugin";
    static constexpr int kBuildFailure = 23;
    static constexpr int kCallFailure = 24;
    explicit WRRequestAdditionMetaDataPlugin(InFlightCalls* calls = nullptr) : WRSynthesisCallPlugin(kName, calls) {}

    // Does nothing when the fragment already holds the reply. The out-values are
    // written only on failure. `readiness`: see SynthesisEndpoint.
    void RequestAdditionMetaData(const QString& request_id, StubPtr stub, const FragmentPtr& fragment, int& error_code,
             int& grpc_code, QString& error_text,
             CallReadiness readiness = CallReadiness::kFailFast);
};

}  // namespace quorvel
